// The traceability message of one order (its boxes and the lots that filled them), its XML text and
// its storage in the send records.
#include "integrations/rastreabilidade/U_IntegracaoSafeTrace.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/UnitOfWork.h"
#include "platform/net/Soap.h"

namespace rastreabilidade {

namespace {

using viagemsoap::TipoCampo;

Registro novoPedidoSafeTrace() {
    return Registro(QStringLiteral("pedido"), {{"tipoProteina", TipoCampo::Texto},
                                               {"numeroPedido", TipoCampo::Texto},
                                               {"emailRetorno", TipoCampo::Texto},
                                               {"sifFrigorifico", TipoCampo::Texto},
                                               {"siglaWebService", TipoCampo::Texto},
                                               {"entradas", TipoCampo::Lista},
                                               {"caixas", TipoCampo::Lista}});
}

Registro novaCaixaSafeTrace() {
    return Registro(QStringLiteral("caixa"), {{"codigoArquivo", TipoCampo::Inteiro},
                                              {"numeroPedido", TipoCampo::Texto},
                                              {"codigoProduto", TipoCampo::Inteiro},
                                              {"nomeProduto", TipoCampo::Texto},
                                              {"pesoLiquidoProduto", TipoCampo::Texto},
                                              {"idCaixa", TipoCampo::Texto},
                                              {"dataDesossa", TipoCampo::Texto},
                                              {"loteDesossa", TipoCampo::Registro},
                                              {"sifFrigorifico", TipoCampo::Texto},
                                              {"numeroNota", TipoCampo::Texto},
                                              {"palete", TipoCampo::Texto},
                                              {"cnpjDestino", TipoCampo::Inteiro}});
}

// The orders of the load that take part: the company exports, and the order's client or a client
// of the same head office is active.
const char* const kPedidosSafeTrace = R"(
SELECT p.sequencial_pedido, coalesce(pa.destinatario_safe_trace, '') destinatario, coalesce(e.sif, '') sif
  FROM xelpa_ven.pedido p
  JOIN xelpa_ven.parametros pa ON pa.codigo_empresa = p.codigo_empresa AND coalesce(pa.integra_safe_trace, 0) = 1
  JOIN xelpa_fis.empresa e ON e.codigo_empresa = p.codigo_empresa
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
 WHERE p.sequencial_romaneio = :ROMANEIO AND (:PEDIDO = 0 OR p.sequencial_pedido = :PEDIDO)
   AND EXISTS (SELECT 1 FROM xelpa_fin.cliente m
                WHERE m.ativo_safe_trace = 1
                  AND coalesce(nullif(m.cgc_matriz, ''), m.cgc) = coalesce(nullif(c.cgc_matriz, ''), c.cgc))
 ORDER BY p.sequencial_pedido)";

// The boxes of the order: the lots tied to its item lots. With slaughter registers the lot's own
// slaughter date and inspection number; without, a received product's from its reception item.
const char* const kCaixasSafeTrace = R"(
SELECT le.numero_caixa, to_char(le.data_producao, 'YYYY-MM-DD HH24:MI:SS') || ' UTC' data_desossa,
       trim(to_char(ipl.peso, '9,990.000')) peso, left(coalesce(pr.descricao, ''), 25) nome_produto,
       left(coalesce((SELECT max(ean.codigo_ean) FROM xelpa_ven.produto_ean ean
                       WHERE ean.sequencial_produto = pr.sequencial_produto AND ean.padrao = '13'
                         AND ean.codigo_empresa = p.codigo_empresa), pr.codigo_barra, ''), 13) codigo_barra,
       coalesce((SELECT max(n.nota_saida)::text FROM xelpa_mat.nota_saida n
                  WHERE n.sequencial_pedido = p.sequencial_pedido AND coalesce(n.situacao, '') <> 'C'), '') numero_nota,
       coalesce(le.id_pallet_expedicao::text, '') palete, regexp_replace(coalesce(c.cgc, ''), '\D', '', 'g') cnpj_destino,
       coalesce(to_char(CASE WHEN :REGISTROS THEN le.data_abate ELSE coalesce(le.data_abate, irp.data_abate) END,
                        'YYYY-MM-DD') || ' UTC', '') inter,
       coalesce(CASE WHEN :REGISTROS OR irp.id_item_recepcao_produto IS NULL THEN le.codigo_sif ELSE irp.sif END, '') sif,
       le.id_item_tabela_pcp
  FROM xelpa_ven.pedido p
  JOIN xelpa_fin.cliente c ON c.codigo_cliente = p.codigo_cliente
  JOIN xelpa_ven.item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido
  JOIN xelpa_ven.item_pedido_lote ipl ON ipl.sequencial_item_pedido = ip.sequencial_item_pedido
  JOIN xelpa_pcp.lote_entrada le ON le.numero_caixa = ipl.numero_caixa
  JOIN xelpa_ven.produto pr ON pr.sequencial_produto = ip.sequencial_produto
  LEFT JOIN xelpa_ven.item_recepcao_produto irp ON irp.id_item_recepcao_produto = ipl.id_item_recepcao_produto
 WHERE p.sequencial_pedido = :PEDIDO
 ORDER BY le.numero_caixa, ipl.id_item_pedido_lote)";

} // namespace

QString SqlPedidosSafeTrace() {
    return QString::fromUtf8(kPedidosSafeTrace);
}

std::unique_ptr<db::Query> PedidosSafeTrace(double sequencialRomaneio, double sequencialPedido) {
    return xelpa::AbreConsulta(SqlPedidosSafeTrace(), {{QStringLiteral("ROMANEIO"), sequencialRomaneio},
                                                       {QStringLiteral("PEDIDO"), sequencialPedido}});
}

namespace {

QString campoSafeTrace(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString();
}

// A text read as a 64-bit number; raises for a text that is no number.
qint64 numeroSafeTrace(const QString& texto, const QString& oQue) {
    bool ok = false;
    const qint64 n = texto.toLongLong(&ok);
    if (!ok)
        throw core::Exception(QStringLiteral("%1 \"%2\" não é um número.").arg(oQue, texto));
    return n;
}

void gravaRegistroSafeTrace(const QString& tabela, const QString& chave, const QString& sequencia,
                            double valorChave, const QString& xml) {
    // Table, key and sequence names are the code's own.
    const QVariantMap v{{QStringLiteral("CHAVE"), valorChave}, {QStringLiteral("XML"), xml}};
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        if (xelpa::ExecutaSql(
                QStringLiteral("UPDATE %1 SET xml_remessa = :XML, data_geracao = localtimestamp(0), "
                               "usuario_geracao = upper(session_user) WHERE %2 = :CHAVE")
                    .arg(tabela, chave),
                v) > 0)
            return;
        xelpa::ExecutaSql(
            QStringLiteral("INSERT INTO %1 (id_%2, %3, xml_remessa, data_geracao, usuario_geracao, "
                           "situacao, enviado_manual) VALUES (nextval('%4'), :CHAVE, :XML, "
                           "localtimestamp(0), upper(session_user), 'E', 0)")
                .arg(tabela, tabela.section(QLatin1Char('.'), 1), chave, sequencia),
            v);
    });
}

} // namespace

void SerializarObjetoSafeTrace(pugi::xml_node no, const Registro& objeto) {
    pugi::xml_node elemento = no.append_child(objeto.tipo.toUtf8().constData());
    for (const viagemsoap::Campo& c : objeto.campos) {
        pugi::xml_node filho = elemento.append_child(c.nome.toUtf8().constData());
        if (c.tipo == TipoCampo::Lista) {
            for (const Registro& item : c.itens)
                SerializarObjetoSafeTrace(filho, item);
        } else if (c.tipo == TipoCampo::Registro) {
            if (!c.itens.isEmpty())
                for (const viagemsoap::Campo& d : c.itens.first().campos)
                    filho.append_child(d.nome.toUtf8().constData()).text().set(d.texto.toUtf8().constData());
        } else {
            const QString t = c.tipo == TipoCampo::Inteiro ? QString::number(c.inteiro) : c.texto;
            if (!t.isEmpty())
                filho.text().set(t.toUtf8().constData());
        }
    }
}

QString GerarXMLSafeTrace(const Registro& objeto) {
    pugi::xml_document doc;
    doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
    SerializarObjetoSafeTrace(doc.append_child("Envelope").append_child("Body"), objeto);
    // The load's text is its orders' list; an order's text its own element.
    QString texto = QString::fromUtf8(net::XmlTexto(doc.document_element()));
    for (const char* envoltorio : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>",
                                   "<Envelope><Body>", "</Body></Envelope>"}) {
        const qsizetype i = texto.indexOf(QLatin1String(envoltorio));
        if (i >= 0)
            texto.remove(i, qsizetype(qstrlen(envoltorio)));
    }
    return QStringLiteral("<?xml version=\"1.0\"?>\r\n") + texto + QStringLiteral("\r\n");
}

Registro CarregarRomaneioSafeTrace(double sequencialPedido, double sequencialRomaneio) {
    const bool registros =
        xelpa::AbreConsulta(QStringLiteral("SELECT EXISTS (SELECT 1 FROM xelpa_pec.registro_abate) r"))
            ->FieldByName(QStringLiteral("r"))
            .AsBoolean();
    QList<Registro> pedidos;
    auto q = PedidosSafeTrace(sequencialRomaneio, sequencialPedido);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString numero = campoSafeTrace(*q, "sequencial_pedido");
        auto caixas = xelpa::AbreConsulta(
            QString::fromUtf8(kCaixasSafeTrace),
            {{QStringLiteral("PEDIDO"), sequencialPedido}, {QStringLiteral("REGISTROS"), registros}});
        QList<Registro> lista;
        for (caixas->First(); !caixas->Eof(); caixas->Next()) {
            Registro lote(QStringLiteral("loteDesossa"), {{"inter", TipoCampo::Texto}});
            lote.Texto(QStringLiteral("inter"), campoSafeTrace(*caixas, "inter"));
            const QString cnpj = campoSafeTrace(*caixas, "cnpj_destino");
            Registro caixa = novaCaixaSafeTrace();
            caixa.Inteiro(QStringLiteral("codigoArquivo"), 2)
                .Texto(QStringLiteral("numeroPedido"), numero.left(10))
                .Inteiro(QStringLiteral("codigoProduto"),
                         numeroSafeTrace(campoSafeTrace(*caixas, "codigo_barra"),
                                         QStringLiteral("O código de barras")))
                .Texto(QStringLiteral("nomeProduto"), campoSafeTrace(*caixas, "nome_produto"))
                .Texto(QStringLiteral("pesoLiquidoProduto"), campoSafeTrace(*caixas, "peso"))
                .Texto(QStringLiteral("idCaixa"), campoSafeTrace(*caixas, "numero_caixa").left(15))
                .Texto(QStringLiteral("dataDesossa"), campoSafeTrace(*caixas, "data_desossa"))
                .Filho(QStringLiteral("loteDesossa"), std::move(lote))
                .Texto(QStringLiteral("sifFrigorifico"), campoSafeTrace(*caixas, "sif"))
                .Texto(QStringLiteral("numeroNota"), campoSafeTrace(*caixas, "numero_nota"))
                .Texto(QStringLiteral("palete"), campoSafeTrace(*caixas, "palete"))
                .Inteiro(QStringLiteral("cnpjDestino"),
                         cnpj.isEmpty() ? 0 : numeroSafeTrace(cnpj, QStringLiteral("O CNPJ")));
            lista.append(std::move(caixa));
        }
        Registro pedido = novoPedidoSafeTrace();
        pedido.Texto(QStringLiteral("numeroPedido"), numero)
            .Texto(QStringLiteral("emailRetorno"), campoSafeTrace(*q, "destinatario"))
            .Texto(QStringLiteral("sifFrigorifico"), campoSafeTrace(*q, "sif"))
            .Texto(QStringLiteral("siglaWebService"), QStringLiteral("SAFETRACE"))
            .Lista(QStringLiteral("caixas"), std::move(lista));
        pedidos.append(std::move(pedido));
    }
    Registro romaneio(QStringLiteral("romaneio"), {{"pedidos", TipoCampo::Lista}});
    romaneio.Lista(QStringLiteral("pedidos"), std::move(pedidos));
    return romaneio;
}

Registro GerarDadosSafeTrace(double sequencialPedido, double sequencialRomaneio) {
    try {
        return CarregarRomaneioSafeTrace(sequencialPedido, sequencialRomaneio);
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ") +
                              viagemsoap::TextoDaFalha(e));
    }
}

void GravarXMLSafeTrace(const Registro& romaneio, double sequencialRomaneio) {
    QString texto;
    try {
        texto = GerarXMLSafeTrace(romaneio);
    } catch (const std::exception& e) {
        throw core::Exception(
            QStringLiteral("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") +
            viagemsoap::TextoDaFalha(e));
    }
    try {
        gravaRegistroSafeTrace(QStringLiteral("xelpa_ven.safetrace"), QStringLiteral("sequencial_romaneio"),
                               QStringLiteral("xelpa_ven.sq_safetrace"), sequencialRomaneio, texto);
        for (const Registro& pedido : romaneio.Busca(QStringLiteral("pedidos"))->itens)
            gravaRegistroSafeTrace(
                QStringLiteral("xelpa_ven.safetrace_pedido"), QStringLiteral("sequencial_pedido"),
                QStringLiteral("xelpa_ven.sq_safetrace_pedido"),
                pedido.Busca(QStringLiteral("numeroPedido"))->texto.toDouble(), GerarXMLSafeTrace(pedido));
    } catch (const std::exception& e) {
        throw core::Exception(QStringLiteral("Erro na gravação do XML de Integração Safe Trace ") +
                              viagemsoap::TextoDaFalha(e));
    }
}

} // namespace rastreabilidade

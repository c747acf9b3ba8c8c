/*
 * Registers, queries and cancels a load's SMP at the SOAP service and keeps the load's row in step
 * with the answers. An operation reads the row through LeSmpDoRomaneio, builds its argument as a
 * Registro, wraps it with the token in envelopeSmp and hands it to chamaSmp, which returns the
 * reply's result element or throws. A refusal goes to recusaSmp and the operation returns false; a
 * failed call goes to falhaSmp, which logs and aborts. The load is written through gravaSmp alone,
 * after the service has accepted an insert or confirmed a cancellation. ContextoSmp carries the
 * inputs and the two log writers.
 */
#include "integrations/viagemsoap/SmpApisul.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/UnitOfWork.h"
#include "platform/net/Soap.h"

namespace viagemsoap {

namespace {

using T = TipoCampo;

// Declares the whole field list with its types; MontaSmp then fills only part of it, so IdRota,
// Manifesto, Rastreadores and others stay unfilled. The names run in byte order here and in the
// other records, and a new field should take its place in that order.
Registro smpNovo() {
    return Registro(QStringLiteral("SMPModeloIntegracao"), {{"AnoSMP", T::Inteiro},
                                                            {"CNPJEmbarcador", T::Texto},
                                                            {"CNPJTransportadora", T::Texto},
                                                            {"DataInicioViagem", T::Texto},
                                                            {"DocumentoControle", T::Texto},
                                                            {"IdEmitenteEmbarcador", T::Inteiro},
                                                            {"IdEmitenteTransportadora", T::Inteiro},
                                                            {"IdRota", T::Inteiro},
                                                            {"IdSMP", T::Inteiro},
                                                            {"IdTipoOperacao", T::Inteiro},
                                                            {"Manifesto", T::Texto},
                                                            {"Motoristas", T::Lista},
                                                            {"NomeRota", T::Texto},
                                                            {"NomeSolicitante", T::Texto},
                                                            {"NumeroSMP", T::Inteiro},
                                                            {"Observacao", T::Texto},
                                                            {"Pontos", T::Lista},
                                                            {"Rastreadores", T::Lista},
                                                            {"Status", T::Texto},
                                                            {"Veiculos", T::Lista}});
}

// Byte order puts capitals before small letters, which is why ANTT stands ahead of Altura.
// MontaSmp fills seven of these fields; the measures, the chassis and the model data stay
// unfilled.
Registro smpVeiculo() {
    return Registro(QStringLiteral("VeiculoModeloIntegracao"), {{"ANTT", T::Texto},
                                                                {"Altura", T::Inteiro},
                                                                {"AnoFabricacao", T::Inteiro},
                                                                {"AnoModelo", T::Inteiro},
                                                                {"Autonomo", T::Booleano},
                                                                {"Capacidade", T::Inteiro},
                                                                {"Chassi", T::Texto},
                                                                {"Emblemado", T::Booleano},
                                                                {"EmitenteCNPJ", T::Texto},
                                                                {"Frota", T::Texto},
                                                                {"IdCor", T::Inteiro},
                                                                {"IdPerfil", T::Inteiro},
                                                                {"IdTipoClassificacao", T::Inteiro},
                                                                {"IdTipoCombustivel", T::Inteiro},
                                                                {"IdTipoFaturamento", T::Inteiro},
                                                                {"IdVeiculo", T::Inteiro},
                                                                {"Largura", T::Inteiro},
                                                                {"Marca", T::Texto},
                                                                {"Modelo", T::Texto},
                                                                {"Observacao", T::Texto},
                                                                {"Placa", T::Texto},
                                                                {"Profundidade", T::Inteiro},
                                                                {"Rastreadores", T::Lista},
                                                                {"Renavam", T::Texto},
                                                                {"TipoVeiculo", T::Texto},
                                                                {"VelocidadeMedia", T::Inteiro}});
}

// MontaSmp puts the employee's name as stored into Nome and leaves Sobrenome unfilled; the name is
// not split.
Registro smpMotorista() {
    return Registro(QStringLiteral("MotoristaModeloIntegracao"), {{"Ativo", T::Booleano},
                                                                  {"DataInclusao", T::DataHora},
                                                                  {"IdMotorista", T::Inteiro},
                                                                  {"IdPais", T::Inteiro},
                                                                  {"IdTipoDocumento", T::Inteiro},
                                                                  {"IdTipoMotorista", T::Inteiro},
                                                                  {"Nome", T::Texto},
                                                                  {"NumeroDocumento", T::Texto},
                                                                  {"Sobrenome", T::Texto}});
}

// Cargas takes records made by smpCarga. The time windows, the coordinates and PrevisaoChegada are
// declared but stay unfilled by MontaSmp.
Registro smpPonto() {
    return Registro(QStringLiteral("SMPPontoModeloIntegracao"), {{"Apelido", T::Texto},
                                                                 {"ApelidoRota", T::Texto},
                                                                 {"CEP", T::Texto},
                                                                 {"CNPJ", T::Texto},
                                                                 {"Cargas", T::Lista},
                                                                 {"Cidade", T::Texto},
                                                                 {"CodigoIBGECidade", T::Inteiro},
                                                                 {"Coordenadas", T::Lista},
                                                                 {"Documentos", T::Lista},
                                                                 {"Endereco", T::Texto},
                                                                 {"Estado", T::Texto},
                                                                 {"IdPontoGeografico", T::Inteiro},
                                                                 {"IdSMPPonto", T::Inteiro},
                                                                 {"IdTipoPontoSMP", T::Inteiro},
                                                                 {"Identificador", T::Texto},
                                                                 {"JanelaFinal", T::DataHora},
                                                                 {"JanelaInicial", T::DataHora},
                                                                 {"NomeRota", T::Texto},
                                                                 {"Pais", T::Texto},
                                                                 {"PrevisaoChegada", T::DataHora},
                                                                 {"Raio", T::Inteiro},
                                                                 {"Telefone", T::Texto},
                                                                 {"TempoPermanencia", T::Inteiro}});
}

// ValorCarga is a Decimal field because it carries money; MontaSmp fills it from the BCD value of
// the query, without a detour through floating point.
Registro smpCarga() {
    return Registro(QStringLiteral("SMPPontoCargaModeloIntegracao"), {{"CNPJRemetente", T::Texto},
                                                                      {"IdEmitente", T::Inteiro},
                                                                      {"IdProjeto", T::Inteiro},
                                                                      {"IdSMPPonto", T::Inteiro},
                                                                      {"IdTipoCarga", T::Inteiro},
                                                                      {"Projeto", T::Texto},
                                                                      {"TipoCarga", T::Texto},
                                                                      {"ValorCarga", T::Decimal}});
}

// Builds the key that names an existing SMP for the query and the cancellation. Only the query's
// type declares IdSMP, which stays unfilled; with another type name the record has just the year
// and the number.
Registro smpChave(const QString& tipo, const SmpDoRomaneio& smp) {
    Registro r(
        tipo, tipo == u"BuscaSMPModeloIntegracao"
                  ? std::initializer_list<DefinicaoCampo>{{"AnoSMP", T::Inteiro},
                                                          {"IdSMP", T::Inteiro},
                                                          {"NumeroSMP", T::Inteiro}}
                  : std::initializer_list<DefinicaoCampo>{{"AnoSMP", T::Inteiro}, {"NumeroSMP", T::Inteiro}});
    // The stored texts become numbers here: "4521/2024" was split by LeSmpDoRomaneio, so AnoSMP
    // gets 2024 and NumeroSMP 4521. The conversion yields 0 for text that is not a number.
    r.Inteiro(QStringLiteral("AnoSMP"), smp.ano.trimmed().toLongLong());
    r.Inteiro(QStringLiteral("NumeroSMP"), smp.numero.trimmed().toLongLong());
    return r;
}

// The company is joined strictly but the carrier loosely, so a load without a carrier still gives
// its row, with an empty cnpj_transportadora.
const char* const kSmpRomaneio = R"(
SELECT r.data_saida, coalesce(r.observacoes, '') observacoes, coalesce(e.cgc, '') cnpj_embarcador,
       coalesce(t.cgc, '') cnpj_transportadora
  FROM xelpa_ven.romaneio r
  JOIN xelpa_fis.empresa e ON e.codigo_empresa = r.codigo_empresa
  LEFT JOIN xelpa_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
 WHERE r.sequencial_romaneio = :ROMANEIO)";

// The load's vehicle when it is a fleet item.
const char* const kSmpVeiculo = R"(
SELECT regexp_replace(coalesce(r.placa_veiculo, ''), '[ -]', '', 'g') placa, coalesce(tf.descricao, '') tipo_veiculo,
       coalesce(t.cgc, '') cnpj_transportadora
  FROM xelpa_ven.romaneio r
  JOIN xelpa_fro.equipamento eq ON eq.codigo_equipamento = r.codigo_veiculo
  LEFT JOIN xelpa_fro.tipo_frota tf ON tf.codigo_tipo = eq.codigo_tipo
  LEFT JOIN xelpa_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora
 WHERE r.sequencial_romaneio = :ROMANEIO)";

// Gives no row when the load's driver is not an employee on file. The entity is optional: without
// it the name still comes, with an empty cpf_cnpj and a null tipo_entidade.
const char* const kSmpMotorista = R"(
SELECT coalesce(f.nome, '') nome, coalesce(en.cpf_cnpj, '') cpf_cnpj, en.tipo_entidade
  FROM xelpa_ven.romaneio r
  JOIN xelpa_rh.funcionario f ON f.codigo_funcionario = r.codigo_motorista
  LEFT JOIN xelpa_ven.entidade en ON en.id_entidade = f.id_entidade
 WHERE r.sequencial_romaneio = :ROMANEIO)";

// One point per client of the load's orders (the shipment's client when the order names one) and
// address (the delivery place's, else the client's); destinations abroad ("EX") are left out. The
// point's cargo value is the value of the issued invoices of its own orders.
const char* const kSmpPontos = R"(
WITH pedidos AS (
  SELECT p.sequencial_pedido, coalesce(p.codigo_cliente_remessa, p.codigo_cliente) codigo_cliente,
         translate(trim(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.endereco ELSE l.endereco END, '')),
                   'ÇÃÕ', 'CAO') endereco,
         trim(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.numero ELSE l.numero END, '')) numero,
         left(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.cidade ELSE l.cidade END, ''), 30) municipio,
         coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.uf ELSE l.uf END, '') estado,
         regexp_replace(coalesce(CASE WHEN l.sequencial_local_entrega IS NULL THEN c.cep ELSE l.cep END, ''), '\D', '', 'g') cep
    FROM xelpa_ven.pedido p
    JOIN xelpa_fin.cliente c ON c.codigo_cliente = coalesce(p.codigo_cliente_remessa, p.codigo_cliente)
    LEFT JOIN xelpa_fin.local_entrega l ON l.sequencial_local_entrega = p.sequencial_local_entrega
   WHERE p.sequencial_romaneio = :ROMANEIO)
SELECT p.codigo_cliente, left(p.endereco, greatest(50 - 1 - length(p.numero), 0)) || ',' || p.numero endereco,
       p.municipio, p.estado, p.cep, 'DEMAIS PERCURSOS' projeto, 'DIVERSOS' tipo_carga,
       coalesce(sum((SELECT sum(n.valor_total) FROM xelpa_mat.nota_saida n
                      WHERE n.sequencial_pedido = p.sequencial_pedido AND n.situacao = 'I')), 0) valor
  FROM pedidos p
 WHERE p.estado <> 'EX'
 GROUP BY p.codigo_cliente, p.endereco, p.numero, p.municipio, p.estado, p.cep
 ORDER BY p.codigo_cliente, 2)";

QString smpCampo(const db::Query& q, const char* nome) {
    return q.FieldByName(QLatin1String(nome)).AsString();
}

QString numeroRomaneio(core::Chave romaneio) {
    return romaneio.texto();
}

// The service token: a whole number.
qint64 tokenSmp(const QString& token) {
    // The value must fit a 32-bit int even though the function returns qint64: " 123 " is
    // accepted, while an empty text, "12a" and "3000000000" all throw.
    bool ok = false;
    const int valor = token.trimmed().toInt(&ok);
    if (!ok)
        throw core::Exception(
            QStringLiteral("O token do serviço de gerenciamento de risco não é um número inteiro."));
    return valor;
}

// The reply's result element (the operation's "Result" inside its "Response").
struct RespostaSmp {
    // Kept next to the node because a pugixml node is only a handle: it owns nothing and is usable
    // only while the document it points into is alive.
    net::SoapReply envelope;
    pugi::xml_node resultado;
};

// Sends one operation and checks the shape of the reply. It throws when the call fails or the
// result lacks TransacaoOk; whether the service accepted the request is left to the caller, which
// reads TransacaoOk with verdadeiro.
RespostaSmp chamaSmp(const ContextoSmp& c, const QString& operacao, const QByteArray& envelope) {
    net::HttpRequest pedido;
    pedido.url = c.endereco;
    pedido.timeout = c.tempoLimite;
    // Connecting gets at most 10 seconds, and never more than the whole call: a limit of 30000 ms
    // gives 10000, a limit of 5000 ms gives 5000.
    pedido.connectTimeout = std::min(c.tempoLimite, std::chrono::milliseconds(10000));
    pedido.onWait = c.aoEsperar;
    net::SoapReply r = net::SoapCall(pedido, c.ns + QStringLiteral("ISMP/") + operacao, envelope);
    // The element is named after the operation, so "InsereSMP" is answered in "InsereSMPResult".
    // The name passed here must therefore be the service's own operation name, not the action name
    // of the log.
    pugi::xml_node resultado = net::Child(r.Result(), operacao + QStringLiteral("Result"));
    if (!resultado || !net::Child(resultado, QStringLiteral("TransacaoOk")))
        throw core::Exception(
            QStringLiteral("Resposta inválida do serviço: %1 sem o retorno da transação.").arg(operacao));
    // The reply moves out together with its node, so the caller can go on reading messages and
    // fields after this function ends.
    return {std::move(r), resultado};
}

// The argument's element name is passed in because it differs for each operation: "smp" for the
// insert, "buscaSMPModeloIntegracao" and "cancelaSMPModeloIntegracao" for the others.
QByteArray envelopeSmp(const ContextoSmp& c, const QString& operacao, qint64 token, const char* argumento,
                       const Registro& valor) {
    return net::SoapEnvelopeDocumento(c.ns, operacao, [&](pugi::xml_node& op) {
        // The token is written before the argument element; the callback runs while the operation
        // element is being built, so its statements set the order of the children.
        net::AppendText(op, "token", QString::number(token));
        EscreveCampos(op.append_child(argumento), valor);
    });
}

// XML Schema allows both "true" and "1" for a true boolean, so both count here, in any letter case
// and with blanks around them. Any other text is false.
bool verdadeiro(const pugi::xml_node& no, const QString& nome) {
    const QString t = net::ChildText(no, nome).trimmed();
    return t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || t == u"1";
}

struct MensagemSmp {
    QString codigo;
    QString mensagem;
};

// Collects the messages of one list in document order, which matters to ApisulEnvia because it
// stores the code of the last one. A missing list gives an empty result, since a null pugixml node
// has no children.
QList<MensagemSmp> mensagensSmp(const pugi::xml_node& resultado, const QString& lista) {
    QList<MensagemSmp> m;
    // The element names are not checked, only the node type, so that text or comments between the
    // entries do not turn into blank messages.
    for (pugi::xml_node e = net::Child(resultado, lista).first_child(); e; e = e.next_sibling())
        if (e.type() == pugi::node_element)
            m.append({net::ChildText(e, QStringLiteral("Codigo")).trimmed(),
                      net::ChildText(e, QStringLiteral("Mensagem"))});
    return m;
}

// The refusal: every error message in red, the log row with status 400.
void recusaSmp(const ContextoSmp& c, const pugi::xml_node& resultado, const QString& acao,
               const QString& envio) {
    // The messages go to the box before the log row is written, because the row takes the box's
    // whole text and would otherwise lack the reasons for the refusal.
    for (const MensagemSmp& m : mensagensSmp(resultado, QStringLiteral("MensagensErro")))
        c.exibeLog(QStringLiteral("Código: ") + m.codigo + QStringLiteral(" - Mensagem: ") + m.mensagem,
                   kCorSmpFalha);
    c.gravaLog(acao, c.textoLog(), envio, 400);
}

// A failed call: its red line, its log row, the silent abort.
[[noreturn]] void falhaSmp(const ContextoSmp& c, const std::exception& e, const QString& acao,
                           const QString& envio, int status) {
    // Unlike recusaSmp, the log row gets only this error text and not the whole box. The function
    // never returns, so callers may rely on having a reply after their catch block.
    const QString texto = QStringLiteral("Erro: ") + TextoDaFalha(e);
    c.exibeLog(texto, kCorSmpFalha);
    c.gravaLog(acao, texto, envio, status);
    core::Abort();
}

// Writes the status and the SMP in a single statement, so the two columns cannot get out of step.
// A null QVariant for smp clears the column, which is how a cancellation removes the reference.
void gravaSmp(core::Chave romaneio, const QVariant& status, const QVariant& smp) {
    db::UnitOfWork::Run([&](db::UnitOfWork&) {
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_ven.romaneio SET status_monitoramento = :STATUS, "
                                         "id_integracao_apisul = :SMP WHERE sequencial_romaneio = :ROMANEIO"),
                          {{QStringLiteral("STATUS"), status},
                           {QStringLiteral("SMP"), smp},
                           {QStringLiteral("ROMANEIO"), romaneio.valor()}});
    });
}

} // namespace

SmpDoRomaneio LeSmpDoRomaneio(int codigoEmpresa, core::Chave sequencialRomaneio) {
    // Filters by company as well as by load. A load that belongs to another company gives no row
    // and then reads like a load without an SMP.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT coalesce(status_monitoramento, '0') status, "
                       "coalesce(id_integracao_apisul, '') smp FROM xelpa_ven.romaneio "
                       "WHERE codigo_empresa = :EMPRESA AND sequencial_romaneio = :ROMANEIO"),
        {{QStringLiteral("EMPRESA"), codigoEmpresa},
         {QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()}});
    SmpDoRomaneio s;
    s.status = q->IsEmpty() ? QStringLiteral("0") : smpCampo(*q, "status");
    const QString smp = q->IsEmpty() ? QString() : smpCampo(*q, "smp");
    // Splits at the first slash: "4521/2024" gives numero "4521" and ano "2024".
    const qsizetype barra = smp.indexOf(QLatin1Char('/'));
    s.numero = barra < 0 ? QString() : smp.left(barra);
    // Without a slash barra is -1, so mid(0) puts the whole text into ano while numero stays
    // empty. Such a value stops ApisulEnvia, which tests ano, and also the query and the
    // cancellation, which test numero. An empty column leaves both empty, and the insert may go
    // ahead.
    s.ano = smp.mid(barra + 1);
    return s;
}

// Reads the load with four queries that share one parameter map and puts the results into a single
// record. It only reads; nothing is sent or stored here. A query without rows leaves its fields
// unfilled and the others still run, so a load without a fleet vehicle yields an SMP without
// Veiculos.
Registro MontaSmp(core::Chave sequencialRomaneio) {
    const QVariantMap chave{{QStringLiteral("ROMANEIO"), sequencialRomaneio.valor()}};
    Registro smp = smpNovo();
    auto cab = xelpa::AbreConsulta(QString::fromUtf8(kSmpRomaneio), chave);
    if (!cab->IsEmpty()) {
        const db::Field& saida = cab->FieldByName(QStringLiteral("data_saida"));
        // A load without a departure date keeps DataInicioViagem unfilled. Otherwise only the day
        // is used: a departure at 17:40 goes out as midnight of that day with the fixed offset
        // -03:00. The field is declared as text, so the format is made here.
        if (!saida.IsNull())
            smp.Texto(QStringLiteral("DataInicioViagem"),
                      saida.AsDate().toString(QStringLiteral("yyyy-MM-dd")) +
                          QStringLiteral("T00:00:00.000-03:00"));
        smp.Inteiro(QStringLiteral("IdTipoOperacao"), 2)
            .Texto(QStringLiteral("CNPJEmbarcador"), smpCampo(*cab, "cnpj_embarcador"))
            .Texto(QStringLiteral("CNPJTransportadora"), smpCampo(*cab, "cnpj_transportadora"))
            .Texto(QStringLiteral("Observacao"), smpCampo(*cab, "observacoes"));
    }

    // The plate comes from the load itself and not from the fleet item, and loses its blanks and
    // hyphens in the query: "ABC-1D23" becomes "ABC1D23". The fleet item supplies the type and
    // decides, through the strict join, whether there is a vehicle at all.
    auto veiculos = xelpa::AbreConsulta(QString::fromUtf8(kSmpVeiculo), chave);
    if (!veiculos->IsEmpty()) {
        QList<Registro> lista;
        for (veiculos->First(); !veiculos->Eof(); veiculos->Next()) {
            Registro v = smpVeiculo();
            // The identifiers and the Autonomo flag are the same for every vehicle; EmitenteCNPJ
            // is the load's carrier, not an owner read from the fleet item.
            v.Booleano(QStringLiteral("Autonomo"), true)
                .Texto(QStringLiteral("EmitenteCNPJ"), smpCampo(*veiculos, "cnpj_transportadora"))
                .Inteiro(QStringLiteral("IdPerfil"), 1)
                .Inteiro(QStringLiteral("IdTipoClassificacao"), 1)
                .Inteiro(QStringLiteral("IdTipoFaturamento"), 2)
                .Texto(QStringLiteral("Placa"), smpCampo(*veiculos, "placa"))
                .Texto(QStringLiteral("TipoVeiculo"), smpCampo(*veiculos, "tipo_veiculo"));
            lista.append(std::move(v));
        }
        // The list is moved into the record only once it is complete, so it must not be used after
        // this call.
        smp.Lista(QStringLiteral("Veiculos"), std::move(lista));
    }

    auto motoristas = xelpa::AbreConsulta(QString::fromUtf8(kSmpMotorista), chave);
    if (!motoristas->IsEmpty()) {
        QList<Registro> lista;
        for (motoristas->First(); !motoristas->Eof(); motoristas->Next()) {
            Registro m = smpMotorista();
            // Only an entity of type "J" gets document type 2; every other value, including none
            // at all, gets 1.
            m.Inteiro(QStringLiteral("IdTipoDocumento"),
                      smpCampo(*motoristas, "tipo_entidade") == u"J" ? 2 : 1)
                .Inteiro(QStringLiteral("IdTipoMotorista"), 1)
                .Texto(QStringLiteral("Nome"), smpCampo(*motoristas, "nome"))
                .Texto(QStringLiteral("NumeroDocumento"), smpCampo(*motoristas, "cpf_cnpj"));
            lista.append(std::move(m));
        }
        smp.Lista(QStringLiteral("Motoristas"), std::move(lista));
    }

    // Each row becomes one point. Orders for the same client and address are summed: invoices of
    // 100 and 250 give one point worth 350, while a second address of that client gives a second
    // point. When an order names a delivery place, the address is taken wholly from it, even where
    // its fields are empty.
    auto pontos = xelpa::AbreConsulta(QString::fromUtf8(kSmpPontos), chave);
    QList<Registro> lista;
    for (pontos->First(); !pontos->Eof(); pontos->Next()) {
        // The cargo item is built before its point because it is moved into the point's Cargas
        // list. Its value is 0 when the orders have no issued invoice, thanks to the coalesce in
        // the query.
        Registro carga = smpCarga();
        carga.Texto(QStringLiteral("Projeto"), smpCampo(*pontos, "projeto"))
            .Texto(QStringLiteral("TipoCarga"), smpCampo(*pontos, "tipo_carga"))
            .Decimal(QStringLiteral("ValorCarga"), pontos->FieldByName(QStringLiteral("valor")).AsBCD());
        Registro p = smpPonto();
        // The query has already shaped the address: the street is cut so that street, comma and
        // number fit 50 characters. With number "120" the street keeps 50 - 1 - 3 = 46 characters.
        // The postal code arrives as digits only.
        p.Texto(QStringLiteral("CEP"), smpCampo(*pontos, "cep"))
            .Lista(QStringLiteral("Cargas"), {std::move(carga)})
            .Texto(QStringLiteral("Cidade"), smpCampo(*pontos, "municipio"))
            .Texto(QStringLiteral("Endereco"), smpCampo(*pontos, "endereco"))
            .Texto(QStringLiteral("Estado"), smpCampo(*pontos, "estado"))
            .Inteiro(QStringLiteral("IdTipoPontoSMP"), 2)
            .Texto(QStringLiteral("Identificador"), smpCampo(*pontos, "codigo_cliente"))
            .Texto(QStringLiteral("Pais"), QStringLiteral("BR"))
            .Inteiro(QStringLiteral("TempoPermanencia"), 1);
        lista.append(std::move(p));
    }
    // All destinations may have been left out by the query, for instance when they are all abroad;
    // Pontos then stays unfilled.
    if (!lista.isEmpty())
        smp.Lista(QStringLiteral("Pontos"), std::move(lista));
    return smp;
}

bool ApisulEnvia(const ContextoSmp& c) {
    const QString acao = QStringLiteral("InsereSMP");
    // Tests the year and not the number, so a stored text without a slash also counts as an
    // existing SMP. This check is what keeps a load from being registered twice, and it runs
    // before anything is sent.
    if (!LeSmpDoRomaneio(c.codigoEmpresa, c.sequencialRomaneio).ano.isEmpty()) {
        c.exibeLog(QStringLiteral("Romaneio já possui SMP"), kCorSmpSucesso);
        return false;
    }
    // Declared outside the try so that the failure handler can log what was built. It is still
    // empty when the token is refused or the load cannot be read.
    QString envio;
    try {
        c.exibeLog(QStringLiteral("Enviando Romaneio:") + numeroRomaneio(c.sequencialRomaneio), kCorSmpPasso);
        const qint64 token = tokenSmp(c.token);
        // Kept as text for the log and turned back into UTF-8 for the call, so the log row shows
        // the same envelope that was sent.
        envio = QString::fromUtf8(envelopeSmp(c, acao, token, "smp", MontaSmp(c.sequencialRomaneio)));
        const RespostaSmp r = chamaSmp(c, acao, envio.toUtf8());
        if (!verdadeiro(r.resultado, QStringLiteral("TransacaoOk"))) {
            recusaSmp(c, r.resultado, acao, envio);
            return false;
        }
        // Joined in the form that LeSmpDoRomaneio splits again: number 4521 and year 2024 are
        // stored as "4521/2024". Changing the separator here means changing it there.
        const QString smp = net::ChildText(r.resultado, QStringLiteral("NumeroSMP")).trimmed() +
                            QLatin1Char('/') +
                            net::ChildText(r.resultado, QStringLiteral("AnoSMP")).trimmed();
        // Each success message is stored in turn: the load ends with the last one's code.
        for (const MensagemSmp& m : mensagensSmp(r.resultado, QStringLiteral("MensagensSucesso"))) {
            c.exibeLog(QStringLiteral("Código: ") + m.codigo + QStringLiteral(" - ") + m.mensagem,
                       kCorSmpSucesso);
            gravaSmp(c.sequencialRomaneio, m.codigo, smp);
        }
        // Warnings are shown but not stored; the load's status comes from the success messages
        // alone.
        for (const MensagemSmp& m : mensagensSmp(r.resultado, QStringLiteral("MensagensAviso")))
            c.exibeLog(QStringLiteral("Código: ") + m.codigo + QStringLiteral(" - ") + m.mensagem,
                       kCorSmpAviso);
        c.exibeLog(QStringLiteral("SMP Inserido"), kCorSmpSucesso);
        // Written after the final line so that the box text in the row includes it.
        c.gravaLog(acao, c.textoLog(), envio, 200);
        return true;
    } catch (const core::EAbort&) {
        // An abort passes through as it is. This handler has to stand before the general one,
        // which would otherwise be able to log the abort as a failed call.
        throw;
    } catch (const std::exception& e) {
        // The try also covers the reading of the load and the database writes, so an error there
        // ends in the same red line and 500 row as a failed call.
        falhaSmp(c, e, acao, envio, 500);
    }
}

bool ApisulBusca(const ContextoSmp& c) {
    const QString acao = QStringLiteral("BuscaSMP");
    const SmpDoRomaneio smp = LeSmpDoRomaneio(c.codigoEmpresa, c.sequencialRomaneio);
    // Here the number decides, because the service is asked by number and year; a load without one
    // is not an error, only nothing to do.
    if (smp.numero.isEmpty()) {
        c.exibeLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), kCorSmpAviso);
        return false;
    }
    c.exibeLog(QStringLiteral("Iniciando Busca Romaneio:") + numeroRomaneio(c.sequencialRomaneio),
               kCorSmpPasso);
    // Built outside the try: a token that is not a whole number leaves as tokenSmp's own
    // exception, without a log row.
    const QByteArray envelope = envelopeSmp(c, acao, tokenSmp(c.token), "buscaSMPModeloIntegracao",
                                            smpChave(QStringLiteral("BuscaSMPModeloIntegracao"), smp));
    // Optional, so that only the call sits inside the try while the reply stays usable after it.
    // It surely holds a value below, since falhaSmp does not return.
    std::optional<RespostaSmp> r;
    try {
        r = chamaSmp(c, acao, envelope);
    } catch (const std::exception& e) {
        falhaSmp(c, e, acao, QString(), 500);
    }
    if (!verdadeiro(r->resultado, QStringLiteral("TransacaoOk"))) {
        recusaSmp(c, r->resultado, acao, QString());
        return false;
    }
    // The row is written before the SMP's status is shown, so that status line is not part of the
    // logged text. The query changes nothing in the load.
    c.gravaLog(acao, c.textoLog(), QString(), 200);
    c.exibeLog(net::ChildText(net::Child(r->resultado, QStringLiteral("SMP")), QStringLiteral("Status")),
               kCorSmpSucesso);
    return true;
}

bool ApisulCancela(const ContextoSmp& c) {
    // The log's action name differs from the service's operation, "CancelaSMP". The latter must be
    // used for the envelope and the call, as chamaSmp derives the result element's name from it.
    const QString acao = QStringLiteral("CancelamentoSMP");
    // Checked first, so a token that is not a whole number stops the cancellation even for a load
    // without an SMP.
    const qint64 token = tokenSmp(c.token);
    const SmpDoRomaneio smp = LeSmpDoRomaneio(c.codigoEmpresa, c.sequencialRomaneio);
    if (smp.numero.isEmpty()) {
        c.exibeLog(QStringLiteral("Romaneio não possui SMP, necessita ser enviado"), kCorSmpAviso);
        return false;
    }
    c.exibeLog(QStringLiteral("Cancelando Romaneio:") + numeroRomaneio(c.sequencialRomaneio), kCorSmpPasso);
    const QByteArray envelope =
        envelopeSmp(c, QStringLiteral("CancelaSMP"), token, "cancelaSMPModeloIntegracao",
                    smpChave(QStringLiteral("CancelaSMPModeloIntegracao"), smp));
    std::optional<RespostaSmp> r;
    try {
        r = chamaSmp(c, QStringLiteral("CancelaSMP"), envelope);
    } catch (const std::exception& e) {
        falhaSmp(c, e, acao, QString(), 400);
    }
    // Two flags must be true before the load is touched: TransacaoOk for the request and then
    // SMPCancelada for the cancellation itself.
    if (!verdadeiro(r->resultado, QStringLiteral("TransacaoOk"))) {
        recusaSmp(c, r->resultado, acao, QString());
        return false;
    }
    // A transaction that went through without cancelling the SMP changes nothing.
    if (!verdadeiro(r->resultado, QStringLiteral("SMPCancelada")))
        return false;
    // Status "0" with a null SMP is what LeSmpDoRomaneio reports for a load that was never sent,
    // so ApisulEnvia will accept the load again.
    gravaSmp(c.sequencialRomaneio, QStringLiteral("0"), QVariant());
    c.gravaLog(acao, c.textoLog(), QString(), 200);
    c.exibeLog(QStringLiteral("Cancelamento SMP Concluído"), kCorSmpSucesso);
    return true;
}

} // namespace viagemsoap

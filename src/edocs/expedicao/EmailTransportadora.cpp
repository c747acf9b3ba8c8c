/*
 * Builds and queues the e-mails that tell carriers which invoices travel in a load.
 * EnviarEmailTransportadora finds the loads through IN-list key 15 and walks their invoices in one
 * sorted query, gathering them in a Grupo. Abre starts a group from the row the query stands on,
 * the loop adds one text block per invoice, and Fecha writes the notifications once the group is
 * full or the load ends. Template and address problems are logged and cost only that group; the
 * walk goes on with the next.
 */
#include "edocs/expedicao/EmailTransportadora.h"

#include "framework/U_Notify.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::expedicao {

namespace {

// The query in EnviarEmailTransportadora repeats this key as the literal 15; change both together.
constexpr int kChaveNotas = 15;
const QString kQuebraLinha = QStringLiteral("\r\n");

// Prints without decimals or exponent, so 12345 gives "12345" even where a default double format
// would shorten a long number. The value passes through a double, which is exact for whole numbers
// up to 2^53. Null gives an empty text.
QString Numero(const db::Field& f) {
    return f.IsNull() ? QString() : QString::number(f.AsFloat(), 'f', 0);
}

// A number as the log and the messages show it: decimal comma.
QString NumeroBR(const db::Field& f) {
    // Only swaps the separator: "1234.5" becomes "1234,5", with no thousands grouping added.
    return f.IsNull() ? QString() : f.AsString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Fills the placeholders known when a group opens, in any letter case: "Carga
// <SEQUENCIAL_ROMANEIO>" with load 120 gives "Carga 120". The replacements run one after another,
// so a placeholder inside an inserted value is replaced too if its turn comes later. The invoice
// list is left for Fecha, since it is not complete yet.
QString Substitui(QString texto, const QString& placa, const QString& romaneio, const QString& empresa,
                  const QString& transportadora) {
    texto.replace(QStringLiteral("<placa_veiculo>"), placa, Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<sequencial_romaneio>"), romaneio, Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<razao_social_empresa>"), empresa, Qt::CaseInsensitive);
    texto.replace(QStringLiteral("<razao_social_transportadora>"), transportadora, Qt::CaseInsensitive);
    return texto;
}

// One open group: a load of one carrier with its template, addresses and invoice list.
struct Grupo {
    QString romaneio;
    QString transportadora;
    // Stays false when the carrier's template row is not found; Fecha then logs and sends nothing.
    bool existeTexto = false;
    core::Chave idProcesso;
    QString assunto;
    QString mensagem;
    // The sender is the company's billing address, repeated beside each carrier address because
    // both come from the same joined row.
    struct Endereco {
        QString destino;
        QString remetente;
    };
    std::vector<Endereco> enderecos;
    QString lista;
    // Invoices in `lista` so far; the main loop closes the group at ten.
    int quantidade = 0;
};

// Must run while the query stands on the group's first row, since load, carrier, plate and
// template id are read from it. The assignment of a fresh Grupo empties the list and the count
// left by the previous group.
void Abre(Grupo& g, const db::Query& linha, core::Chave codigoEmpresa) {
    g = Grupo();
    g.romaneio = Numero(linha.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
    g.transportadora = Numero(linha.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")));
    db::Query texto;
    texto.SQL().Add(
        QStringLiteral("SELECT assunto, mensagem, id_processo_notificacao FROM xelpa.auto_texto WHERE "
                       "id_auto_texto = :ID_AUTO_TEXTO"));
    texto.ParamByName(QStringLiteral("ID_AUTO_TEXTO"))
        .SetValue(linha.FieldByName(QStringLiteral("ID_AUTO_TEXTO")).Value());
    texto.Open();
    // The inner join to the address table means a carrier without addresses yields no row at all.
    // The company name then stays empty as well, which does no harm because Fecha stops at the
    // empty address list before using the texts.
    db::Query dados;
    dados.SQL().Add(
        QStringLiteral("SELECT e.email AS destino, f.mail_faturamento_saida AS remetente, f.razao_social"));
    dados.SQL().Add(QStringLiteral("  FROM xelpa_ven.transportadora t"));
    dados.SQL().Add(QStringLiteral("  JOIN xelpa_ven.entidade_email e ON e.id_entidade = t.id_entidade"));
    dados.SQL().Add(QStringLiteral("  JOIN xelpa_fis.empresa f ON f.codigo_empresa = :CODIGO_EMPRESA"));
    dados.SQL().Add(QStringLiteral(" WHERE t.sequencial_transportadora = :SEQUENCIAL_TRANSPORTADORA ORDER BY "
                                   "e.id_entidade_email"));
    dados.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(codigoEmpresa);
    dados.ParamByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))
        .SetValue(linha.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).Value());
    dados.Open();
    QString empresa;
    // Has to finish before the substitutions below, as it is what fills the company name.
    for (; !dados.Eof(); dados.Next()) {
        empresa = dados.Fields(2).AsString();
        g.enderecos.push_back({dados.Fields(0).AsString(), dados.Fields(1).AsString()});
    }
    const QString placa = linha.FieldByName(QStringLiteral("PLACA_VEICULO")).AsString();
    const QString transportadora = linha.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
    g.existeTexto = !texto.Eof();
    if (g.existeTexto) {
        g.assunto = Substitui(texto.Fields(0).AsString(), placa, g.romaneio, empresa, transportadora);
        g.mensagem = Substitui(texto.Fields(1).AsString(), placa, g.romaneio, empresa, transportadora);
        g.idProcesso = texto.Fields(2).AsChave();
    }
}

// Writes one notification per address. With three addresses and the second refused, the log shows
// one error line and then the line saying the load's e-mail was sent, because a single success is
// enough for it.
void Fecha(Grupo& g, const NotaSelecionada& atual, const Log& log) {
    if (!g.existeTexto) {
        log(QStringLiteral("Texto de E-mail da Transportadora (") + g.transportadora +
                QStringLiteral(") não configurado!"),
            CorLog::Preto);
        return;
    }
    if (g.enderecos.empty()) {
        log(QStringLiteral("Nenhum e-mail da Transportadora (") + g.transportadora +
                QStringLiteral(") configurado!"),
            CorLog::Preto);
        return;
    }
    // The list goes in last, so nothing in the invoice lines is itself taken for a placeholder.
    QString mensagem = g.mensagem;
    mensagem.replace(QStringLiteral("<lista_dados_notas>"), g.lista, Qt::CaseInsensitive);
    bool enviado = false;
    for (const Grupo::Endereco& e : g.enderecos) {
        xelpa::TNotificacoes n;
        n.chave = atual.idNotaFiscal.texto();
        n.tabela = QStringLiteral("XELPA_NFE.NOTA_FISCAL");
        n.remetente = e.remetente;
        n.destinatario = e.destino;
        n.assunto = g.assunto;
        n.mensagem = mensagem;
        n.codigoEmpresa = atual.codigoEmpresa.valor();
        n.idProcesso = g.idProcesso.valor();
        // A list of one per address makes the result speak for that address alone, and a refused
        // one does not stop the others.
        xelpa::ListaNotificacoes lista{n};
        QString erro;
        if (xelpa::GravaNotificacoes(lista, erro))
            enviado = true;
        else
            log(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"),
                CorLog::Preto);
    }
    if (enviado)
        log(QStringLiteral("E-mail do Romaneio (") + g.romaneio +
                QStringLiteral(") enviado para Transportadora (") + g.transportadora + QStringLiteral(")."),
            CorLog::Preto);
}

} // namespace

void EnviarEmailTransportadora(const std::vector<NotaSelecionada>& notas, const Log& log) {
    if (notas.empty())
        return;
    // Clears whatever a run that raised midway may have left under the key.
    xelpa::LimpaClausulaIn(kChaveNotas);
    for (const NotaSelecionada& n : notas)
        if (n.situacao == QLatin1String("A"))
            xelpa::InsereClausulaIn(kChaveNotas, n.idNotaFiscal);
    // The selected invoices only pick the loads; every invoice of such a load that has its
    // nota_fiscal row is then listed. If load 50 holds three invoices and one authorised one was
    // selected, all three appear. Ordering by load keeps the rows of a load together, which the
    // grouping below depends on.
    db::Query q;
    for (const char* linha :
         {"SELECT r.sequencial_romaneio, r.sequencial_transportadora, t.id_auto_texto, s.sequencial_pedido,",
          "       s.nota_saida, n.data_emissao, n.chave_acesso, n.peso_bruto, n.valor_total, "
          "r.placa_veiculo,",
          "       t.razao_social", "  FROM xelpa_ven.romaneio r",
          "  JOIN xelpa_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora",
          "  JOIN xelpa_mat.nota_saida s ON s.sequencial_romaneio = r.sequencial_romaneio",
          "  JOIN xelpa_nfe.nota_fiscal n ON n.id_nota_fiscal = s.id_nota_fiscal",
          " WHERE t.enviar_email_transportadora = 1",
          "   AND r.sequencial_romaneio IN (SELECT s2.sequencial_romaneio FROM xelpa_mat.nota_saida s2",
          "                                  WHERE s2.id_nota_fiscal IN (SELECT c.numero FROM "
          "xelpa.clausula_in c",
          "                                                              WHERE c.chave = 15))",
          " ORDER BY r.sequencial_romaneio DESC, s.nota_saida"})
        q.SQL().Add(QString::fromUtf8(linha));
    q.Open();
    xelpa::LimpaClausulaIn(kChaveNotas);
    if (q.Eof())
        return;
    // The early return on an empty selection is what makes back() valid here.
    const NotaSelecionada& atual = notas.back();
    log(QStringLiteral("Enviando e-mail para Transportadora ..."), CorLog::Preto);
    Grupo g;
    bool aberto = false;
    while (!q.Eof()) {
        if (!aberto) {
            Abre(g, q, atual.codigoEmpresa);
            aberto = true;
        }
        const db::Field& emissao = q.FieldByName(QStringLiteral("DATA_EMISSAO"));
        g.lista +=
            QStringLiteral("     Pedido: ") + Numero(q.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))) +
            kQuebraLinha + QStringLiteral("     Nota: ") +
            Numero(q.FieldByName(QStringLiteral("NOTA_SAIDA"))) + kQuebraLinha +
            QStringLiteral("     Data: ") +
            (emissao.IsNull() ? QString() : emissao.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"))) +
            kQuebraLinha + QStringLiteral("     Chave de Acesso: ") +
            q.FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString() + kQuebraLinha +
            QStringLiteral("     Peso Bruto: ") + NumeroBR(q.FieldByName(QStringLiteral("PESO_BRUTO"))) +
            QStringLiteral(" Kg ") + kQuebraLinha + QStringLiteral("     Valor Total: R$ ") +
            NumeroBR(q.FieldByName(QStringLiteral("VALOR_TOTAL"))) + kQuebraLinha + kQuebraLinha;
        ++g.quantidade;
        // The query has to move on before the group can be judged: only the next row tells whether
        // the load continues.
        const QString romaneio = g.romaneio;
        q.Next();
        const bool mesmoRomaneio =
            !q.Eof() && Numero(q.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))) == romaneio;
        // A load of 23 invoices gives groups of 10, 10 and 3, the first two ending in
        // "CONTINUE...". A load of exactly ten gives one group without that mark, because after
        // the tenth row the load no longer matches.
        if (mesmoRomaneio && g.quantidade < 10)
            continue;
        if (mesmoRomaneio)
            g.lista += QStringLiteral("CONTINUE...");
        // The query already stands on the next group's row here, so Fecha may use only what the
        // group has stored.
        Fecha(g, atual, log);
        aberto = false;
    }
    log(QStringLiteral("Envio de email para Transportadora finalizado."), CorLog::Preto);
}

} // namespace edocs::expedicao

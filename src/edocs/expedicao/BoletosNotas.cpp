/*
 * Decides how the bank slips of a batch just sent are handled, and runs the classic road itself.
 * VerificarGeracaoBoletos asks TipoRemessa for the road, then either hands over to the caller's
 * registration or picks send or resend and calls GerarBoletosNotas. That method passes invoices on
 * through rows in xelpa.clausula_in: key 7 holds the authorised invoices, and key 9 the outbound
 * invoices derived from them. ValidarContasBoletos reads key 7, so it has to run between the
 * filling of the keys and their clean-up. Standard exceptions in both entry points end as a red
 * log line instead of reaching the caller.
 */
#include "edocs/expedicao/BoletosNotas.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace edocs::expedicao {

namespace {

// The SQL texts below spell this key as the literal 7, so the constant and those texts must change
// together.
constexpr int kNotasAutorizadas = 7;
// ViasBoleto::EmitirBoletos is told of its invoices through this key alone, so the number is part
// of the contract with the implementer.
constexpr int kNotasSaida = 9;

// The outbound invoices' receivables of the invoices in a key: the account each is collected by.
const char* const kTitulosDasNotas =
    "  FROM xelpa_mat.nota_saida s"
    "  JOIN xelpa_fin.relacionamento_titulo_receber r ON r.sequencial_nota_saida = s.sequencial_nota_saida"
    "  JOIN xelpa_fin.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber";

// Empties the keys when the issue ends, however it ends.
class ChavesBoleto {
public:
    ChavesBoleto() = default;
    // Destructors are noexcept by default: an exception leaving this one would end the program,
    // hence the catch.
    ~ChavesBoleto() {
        try {
            xelpa::LimpaClausulaIn(kNotasAutorizadas);
            xelpa::LimpaClausulaIn(kNotasSaida);
        } catch (const std::exception&) {
            // The keys are rebuilt by every run; a failed clean-up leaves nothing wrong behind.
        }
    }
    // A copy would empty the keys at its own destruction, while the run still needs them.
    ChavesBoleto(const ChavesBoleto&) = delete;
    ChavesBoleto& operator=(const ChavesBoleto&) = delete;
};

} // namespace

BoletosNotas::BoletosNotas(ViasBoleto& vias, Log log)
    : m_vias(vias)
    , m_log(std::move(log)) {}

// Tries the invoices in batch order and stops at the first with an unsettled receivable
// (data_baixa null). If the first invoice has none and the second has one on a "PM" account, the
// result is "PM" and the third is never queried. The LEFT JOIN keeps a receivable without an
// account: its row also ends the search, with a null type that becomes "SM".
QString BoletosNotas::TipoRemessa(const std::vector<NotaBoleto>& notas) const {
    // Besides giving the default, this guarantees that the loop below opens the query at least
    // once before Eof is read after it.
    if (notas.empty())
        return QStringLiteral("SM");
    db::Query q;
    q.SQL().Add(QStringLiteral("SELECT c.tipo_remessa"));
    q.SQL().Add(QString::fromUtf8(kTitulosDasNotas));
    q.SQL().Add(QStringLiteral("  LEFT JOIN xelpa_fin.conta_corrente c ON c.sequencial_conta_corrente = "
                               "t.seq_conta_corrente_default"));
    q.SQL().Add(QStringLiteral(" WHERE s.id_nota_fiscal = :ID_NOTA_FISCAL AND t.data_baixa IS NULL"));
    q.SQL().Add(QStringLiteral(" ORDER BY s.nota_saida, t.sequencial_titulo_receber LIMIT 1"));
    for (const NotaBoleto& n : notas) {
        q.Close();
        q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(n.idNotaFiscal);
        q.Open();
        if (!q.Eof())
            break;
    }
    const QString tipo = q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString().trimmed();
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

// Types other than "PM", "PA" and "SM" end here without a log line. The registration call passes
// no invoices, so the implementer must know them already.
void BoletosNotas::VerificarGeracaoBoletos(const std::vector<NotaBoleto>& notas) {
    try {
        const QString tipo = TipoRemessa(notas);
        if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
            m_vias.RegistrarBoletos();
            return;
        }
        // TipoRemessa also answers "SM" for an empty batch, so the emptiness test is what protects
        // notas.front() below.
        if (tipo != QLatin1String("SM") || notas.empty())
            return;
        // Only the batch's first invoice is counted, its settled receivables included. With three
        // receivables of which one has a typed line, the count is 1 and the whole batch goes as
        // Reenviar; with 0 it goes as Enviar.
        db::Query linha;
        linha.SQL().Add(QStringLiteral("SELECT count(*)"));
        linha.SQL().Add(QString::fromUtf8(kTitulosDasNotas));
        linha.SQL().Add(
            QStringLiteral(" WHERE s.id_nota_fiscal = :ID_NOTA_FISCAL AND t.linha_digitavel_boleto IS NOT "
                           "NULL AND t.linha_digitavel_boleto <> ''"));
        linha.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(notas.front().idNotaFiscal);
        linha.Open();
        GerarBoletosNotas(notas, linha.Fields(0).AsInteger() > 0 ? OperacaoBoleto::Reenviar
                                                                 : OperacaoBoleto::Enviar);
    } catch (const std::exception& e) {
        m_log(QString::fromUtf8(e.what()), CorLog::Vermelho);
    }
}

void BoletosNotas::GerarBoletosNotas(const std::vector<NotaBoleto>& notas, OperacaoBoleto operacao) {
    try {
        // Declared before the first insert, so each early return and each exception empties the
        // keys; on an exception that happens before the catch block logs.
        ChavesBoleto chaves;
        xelpa::LimpaClausulaIn(kNotasAutorizadas);
        // Tests the first letter only, so longer codes beginning with A count too. If no invoice
        // qualifies, key 7 stays empty, the query returns no row and the run ends quietly.
        for (const NotaBoleto& n : notas)
            if (n.situacao.startsWith(QLatin1Char('A')))
                xelpa::InsereClausulaIn(kNotasAutorizadas, n.idNotaFiscal);
        // The order's collection kind wins; without one, the kind of the invoice's lowest-numbered
        // receivable is used. When both are missing the CASE falls to 'N', so the invoice does get
        // a slip.
        db::Query documentos;
        for (const char* l :
             {"SELECT s.codigo_empresa, s.sequencial_romaneio, s.sequencial_nota_saida,",
              "       CASE WHEN coalesce(ep.tipo, et.tipo) = 'CA' THEN 'S' ELSE 'N' END AS duplicata",
              "  FROM xelpa_mat.nota_saida s",
              "  LEFT JOIN xelpa_ven.pedido p ON p.sequencial_pedido = s.sequencial_pedido",
              "  LEFT JOIN xelpa_fin.especie_cobranca ep ON ep.id_especie_cobranca = p.id_especie_cobranca",
              "  LEFT JOIN LATERAL (SELECT e.tipo FROM xelpa_fin.relacionamento_titulo_receber r",
              "                       JOIN xelpa_fin.titulo_receber t ON t.sequencial_titulo_receber = "
              "r.sequencial_titulo_receber",
              "                       JOIN xelpa_fin.especie_cobranca e ON e.id_especie_cobranca = "
              "t.id_especie_cobranca",
              "                      WHERE r.sequencial_nota_saida = s.sequencial_nota_saida",
              "                      ORDER BY t.sequencial_titulo_receber LIMIT 1) et ON TRUE",
              " WHERE s.id_nota_fiscal IN (SELECT c.numero FROM xelpa.clausula_in c WHERE c.chave = 7)",
              " ORDER BY s.sequencial_nota_saida"})
            documentos.SQL().Add(QString::fromUtf8(l));
        xelpa::LimpaClausulaIn(kNotasSaida);
        bool existeNota = false;
        core::Chave codigoEmpresa;
        for (documentos.Open(); !documentos.Eof(); documentos.Next()) {
            codigoEmpresa = documentos.Fields(0).AsChave();
            if (documentos.Fields(3).AsString() == QLatin1String("S"))
                continue;
            xelpa::InsereClausulaIn(kNotasSaida, documentos.Fields(2).AsChave());
            existeNota = true;
        }
        // This method can be called directly, so the type is checked again here; existeNota comes
        // first and spares that query when key 9 is empty.
        if (!existeNota || TipoRemessa(notas) != QLatin1String("SM"))
            return;
        m_log(QString(), CorLog::Preto);
        // A refusal needs no log line here, because AvisaSemHomologacao has already warned.
        if (!ValidarContasBoletos())
            return;
        m_log(QStringLiteral("Iniciando geração e envio dos Boletos..."), CorLog::Preto);
        if (m_vias.EmitirBoletos(operacao, codigoEmpresa))
            m_log(QStringLiteral("Geração dos Boletos Concluída..."), CorLog::Verde);
        else
            m_log(QStringLiteral("Falha no Envio dos Boletos!"), CorLog::Vermelho);
    } catch (const std::exception& e) {
        m_log(QString::fromUtf8(e.what()), CorLog::Vermelho);
    }
}

// The account is the first one present of correspondent, own and default. A null account or kind
// equals nothing in SQL, so its homologation count is 0 and it fails unless an authorisation lets
// it pass. Settled receivables are checked too, as the query does not look at data_baixa.
bool BoletosNotas::ValidarContasBoletos() {
    db::Query contas;
    contas.SQL().Add(
        QStringLiteral("SELECT g.especie, g.conta, g.autorizacao, (SELECT count(*) FROM "
                       "xelpa_fin.homologacao_boleto h WHERE h.id_especie_cobranca = g.especie AND "
                       "h.sequencial_conta_corrente = g.conta) AS homologacoes"));
    contas.SQL().Add(QStringLiteral(
        "  FROM (SELECT DISTINCT t.id_especie_cobranca AS especie, "
        "coalesce(t.seq_conta_correspondente, t.sequencial_conta_corrente, "
        "t.seq_conta_corrente_default) AS conta, t.supplier_codigo_autorizacao AS autorizacao"));
    contas.SQL().Add(QString::fromUtf8(kTitulosDasNotas));
    contas.SQL().Add(QStringLiteral(
        " WHERE s.id_nota_fiscal IN (SELECT c.numero FROM xelpa.clausula_in c WHERE c.chave = 7)) g"));
    contas.SQL().Add(QStringLiteral(" ORDER BY 1, 2, 3"));
    for (contas.Open(); !contas.Eof(); contas.Next()) {
        const db::Field& autorizacao = contas.Fields(2);
        if (!autorizacao.IsNull() && !autorizacao.AsString().isEmpty())
            continue;
        if (contas.Fields(3).AsInteger() > 0)
            continue;
        // Only the first failing pair is reported, and the ORDER BY makes it the same one on every
        // run over the same data. The arguments are account, then kind, the reverse of the column
        // order.
        m_vias.AvisaSemHomologacao(contas.Fields(1).AsChave(), contas.Fields(0).AsChave());
        return false;
    }
    return true;
}

} // namespace edocs::expedicao

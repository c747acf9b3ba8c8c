/*
 * Numbers the bank-slip titles of the console's current page, registers them and gets their PDFs
 * printed. Every run follows one chain: ReabrirListaPlugBoleto opens the page's list, Visi copies
 * that list into an IN-list key and selects the matching block of the titles' query, and
 * RestaurarSQLParametrosPlugBoleto opens the query. The later steps walk the same open
 * Q_ParametrosPlugBoleto, so it must stay open until the PDFs are done. FecharConsultasPlugBoleto
 * then empties the keys and closes the datasets, and the destructor repeats it for runs that end
 * early.
 */
#include "edocs/expedicao/RegistroBoletosNotas.h"

#include "banking/boleto/ConsultaTitulosBoleto.h"
#include "banking/boleto/EmissaoBoleto.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"

#include <QDate>

namespace edocs::expedicao {

namespace {

// These numbers also stand as literals in SQL: 12 and 13 in the texts below, 9 and 10 in the
// optional blocks of the titles' query. A constant changed alone would fill a key that no query
// reads.
constexpr int kChaveNotasSaida = 9;
constexpr int kChaveTitulosNota = 10;
constexpr int kChaveTitulosPdf = 12;
constexpr int kChaveRomaneios = 13;

const QColor kCorPretoBoleto(Qt::black);
const QColor kCorVermelhoBoleto(Qt::red);

// The outbound invoices of the loads of key 13; a transshipment load's count under its master.
const char* const kSqlNotasPlugBoleto = R"(SELECT S.ID_NOTA_FISCAL, S.SEQUENCIAL_NOTA_SAIDA
  FROM XELPA_MAT.NOTA_SAIDA S
  LEFT JOIN XELPA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO
 WHERE COALESCE(R.SEQUENCIAL_ROMANEIO_MESTRE, S.SEQUENCIAL_ROMANEIO) IN
       (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 13)
    OR S.SEQUENCIAL_ROMANEIO IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 13)
 ORDER BY S.SEQUENCIAL_NOTA_SAIDA)";

// The receivable titles of the outbound invoice of one NF-e.
const char* const kSqlNotaSaidaPlugBoleto = R"(SELECT DISTINCT T.SEQUENCIAL_TITULO_RECEBER
  FROM XELPA_MAT.NOTA_SAIDA S
  JOIN XELPA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
  JOIN XELPA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)";

// The slip's observation: the account's when it uses its own, else its bank's.
const char* const kSqlObsBancos = R"(SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO
            ELSE (SELECT B.OBSERVACAO_BOLETO FROM XELPA_FIN.BANCO B WHERE B.CODIGO_BANCO = :BANCO) END
       OBSERVACAO_BOLETO
  FROM (SELECT 1) U
  LEFT JOIN XELPA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE)";

// Reads the integration id and print type from the title table again, as Q_ParametrosPlugBoleto
// still holds the rows fetched before the registration.
const char* const kSqlSolicitaPlugBoleto =
    R"(SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_PLUGBOLETO,
       T.TIPO_IMPRESSAO_PLUGBOLETO
  FROM XELPA_FIN.TITULO_RECEBER T
 WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.NUMERO FROM XELPA.CLAUSULA_IN C WHERE C.CHAVE = 12)
 ORDER BY T.SEQUENCIAL_TITULO_RECEBER)";

// Reads from the row the dataset stands on, so the caller must have positioned it first.
QVariant valorDaLinha(const db::DataSet& ds, const char* campo) {
    return ds.FieldByName(QString::fromLatin1(campo)).Value();
}

core::Chave chaveDaLinha(const db::DataSet& ds, const char* campo) {
    return ds.FieldByName(QString::fromLatin1(campo)).AsChave();
}

} // namespace

// Wraps the shared slip query as T and joins the title table again for the three columns the
// registration needs. The text ends in a condition that is always true, so it is valid as it
// stands and Visi can append the ORDER BY directly.
QString SqlParametrosPlugBoleto() {
    return QStringLiteral("/*PRG# 9070*/\nSELECT T.*, R.NUMERO_TITULO_BANCO, R.ID_INTEGRACAO_PLUGBOLETO, "
                          "R.TIPO_IMPRESSAO_PLUGBOLETO\n  FROM (") +
           boleto::SqlTitulosBoleto(false) +
           QStringLiteral(") T\n  JOIN XELPA_FIN.TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = "
                          "T.SEQUENCIAL_TITULO_RECEBER\n WHERE 1 = 1");
}

// Sets the four texts that never change. The titles' query gets its text in
// RestaurarSQLParametrosPlugBoleto instead, because Visi alters it on each run.
RegistroBoletosNotas::RegistroBoletosNotas(OrigemBoletos origem, boleto::LogPlugBoleto log,
                                           xelpa::Perguntador& perguntador)
    : m_origem(std::move(origem))
    , m_log(std::move(log))
    , m_perguntador(perguntador) {
    Q_NotasPlugBoleto.SQL().SetText(QString::fromUtf8(kSqlNotasPlugBoleto));
    Q_NotaSaidaPlugBoleto.SQL().SetText(QString::fromUtf8(kSqlNotaSaidaPlugBoleto));
    Q_Obs_Bancos.SQL().SetText(QString::fromUtf8(kSqlObsBancos));
    Q_SolicitaPlugBoleto.SQL().SetText(QString::fromUtf8(kSqlSolicitaPlugBoleto));
    // Each opening takes bank and account from the current row of Q_ParametrosPlugBoleto, so that
    // query must be open and on the wanted title. The handler captures `this`, which is one reason
    // the class cannot be copied.
    Q_Obs_Bancos.BeforeOpen += [this](db::DataSet&) {
        Q_Obs_Bancos.ParamByName(QStringLiteral("BANCO"))
            .SetValue(valorDaLinha(Q_ParametrosPlugBoleto, "CODIGO_BANCO"));
        Q_Obs_Bancos.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
            .SetValue(valorDaLinha(Q_ParametrosPlugBoleto, "SEQ_CONTA_CORRENTE_DEFAULT"));
    };
}

// Covers the runs that leave by an exception before their own clean-up. After a complete run it
// only empties and closes the same things once more.
RegistroBoletosNotas::~RegistroBoletosNotas() {
    try {
        FecharConsultasPlugBoleto();
    } catch (const std::exception&) {
        // The keys are rebuilt by every run; a failed clean-up leaves nothing wrong behind.
    }
}

// Called by hand before the opening, not attached as an event. Without loads the key stays empty
// and the list has no rows.
void RegistroBoletosNotas::Q_NotasPlugBoletoBeforeOpen() {
    xelpa::LimpaClausulaIn(kChaveRomaneios);
    for (core::Chave romaneio : m_origem.romaneios)
        xelpa::InsereClausulaIn(kChaveRomaneios, romaneio);
}

// Closing first makes a repeated call read the rows and parameters anew. Any page other than the
// two opens no list.
void RegistroBoletosNotas::ReabrirListaPlugBoleto() {
    switch (m_origem.pagina) {
    case OrigemBoletos::Pagina::Romaneio:
        Q_NotasPlugBoleto.Close();
        Q_NotasPlugBoletoBeforeOpen();
        Q_NotasPlugBoleto.Open();
        break;
    case OrigemBoletos::Pagina::NFe:
        Q_NotaSaidaPlugBoleto.Close();
        Q_NotaSaidaPlugBoleto.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(m_origem.idNotaFiscal);
        Q_NotaSaidaPlugBoleto.Open();
        break;
    case OrigemBoletos::Pagina::Outra:
        break;
    }
}

// Needs the page's list open and a freshly set query text. The load page passes outbound invoices
// through key 9 and uses CRITERIO-01; the NF-e page passes titles through key 10 and uses
// CRITERIO-00. Both blocks are switched off before one is switched on, so the two criteria never
// apply together.
void RegistroBoletosNotas::Visi() {
    const QStringList blocos{QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")};
    if (m_origem.pagina == OrigemBoletos::Pagina::Romaneio) {
        xelpa::LimpaClausulaIn(kChaveNotasSaida);
        for (Q_NotasPlugBoleto.First(); !Q_NotasPlugBoleto.Eof(); Q_NotasPlugBoleto.Next())
            xelpa::InsereClausulaIn(kChaveNotasSaida,
                                    chaveDaLinha(Q_NotasPlugBoleto, "SEQUENCIAL_NOTA_SAIDA"));
        xelpa::AtivaBlocosSQL(Q_ParametrosPlugBoleto, blocos, false);
        xelpa::AtivaBlocosSQL(Q_ParametrosPlugBoleto, {QStringLiteral("CRITERIO-01")}, true);
    } else if (m_origem.pagina == OrigemBoletos::Pagina::NFe) {
        xelpa::LimpaClausulaIn(kChaveTitulosNota);
        for (Q_NotaSaidaPlugBoleto.First(); !Q_NotaSaidaPlugBoleto.Eof(); Q_NotaSaidaPlugBoleto.Next())
            xelpa::InsereClausulaIn(kChaveTitulosNota,
                                    chaveDaLinha(Q_NotaSaidaPlugBoleto, "SEQUENCIAL_TITULO_RECEBER"));
        xelpa::AtivaBlocosSQL(Q_ParametrosPlugBoleto, blocos, false);
        xelpa::AtivaBlocosSQL(Q_ParametrosPlugBoleto, {QStringLiteral("CRITERIO-00")}, true);
    }
    // Appended on every call, so running Visi twice over the same text would leave two ORDER BY
    // clauses and invalid SQL.
    Q_ParametrosPlugBoleto.SQL().Add(QStringLiteral(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER "));
    Q_ParametrosPlugBoleto.ParamByName(QStringLiteral("OPCAO_VALOR")).SetAsInteger(0);
    // Today at midnight, so the base date carries no time of day.
    Q_ParametrosPlugBoleto.ParamByName(QStringLiteral("DATA_BASE"))
        .SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// The order is fixed: the text is reset before Visi edits it, and Visi sets blocks and parameters
// before the opening. It also serves to read the rows again after they change in the database.
void RegistroBoletosNotas::RestaurarSQLParametrosPlugBoleto() {
    Q_ParametrosPlugBoleto.Close();
    Q_ParametrosPlugBoleto.SQL().SetText(SqlParametrosPlugBoleto());
    Visi();
    Q_ParametrosPlugBoleto.Open();
}

void RegistroBoletosNotas::FecharConsultasPlugBoleto() {
    for (int chave : {kChaveNotasSaida, kChaveTitulosNota, kChaveTitulosPdf, kChaveRomaneios})
        xelpa::LimpaClausulaIn(chave);
    for (db::Query* q : {&Q_SolicitaPlugBoleto, &Q_ParametrosPlugBoleto, &Q_NotasPlugBoleto,
                         &Q_NotaSaidaPlugBoleto, &Q_Obs_Bancos})
        q->Close();
}

// The first title is the one with the lowest NOTA_SAIDA, then the lowest title number, by the
// order Visi appends. The datasets stay open and the keys filled afterwards, until a registration
// run or the destructor clears them.
QString RegistroBoletosNotas::TipoRemessaContaBoleto() {
    ReabrirListaPlugBoleto();
    RestaurarSQLParametrosPlugBoleto();
    Q_ParametrosPlugBoleto.First();
    const QString tipo =
        Q_ParametrosPlugBoleto.IsEmpty()
            ? QString()
            : boleto::BuscarTipoRemessa(valorDaLinha(Q_ParametrosPlugBoleto, "SEQ_CONTA_CORRENTE_DEFAULT"))
                  .trimmed();
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

bool RegistroBoletosNotas::GerarNossoNumero(core::Chave sequencialTitulo) {
    try {
        boleto::GerarNossoNumero(sequencialTitulo.valor());
        return true;
    } catch (const core::EAbort&) {
        // An abort has to stop the whole run, so it is passed on ahead of the general handler that
        // would log it and continue.
        throw;
    } catch (const core::Exception& erro) {
        // The title goes on as it is; the clerk learns why it has no number.
        if (m_log)
            m_log(QStringLiteral("Falha ao gerar o Nosso Número do título %1: %2")
                      .arg(sequencialTitulo.texto())
                      .arg(xelpa::MensagemServidor(erro.Message())),
                  kCorVermelhoBoleto);
        return false;
    }
}

// Titles without a number are still offered for registration, since the result of GerarNossoNumero
// is not consulted. An exception from any other step leaves the method, and the destructor then
// does the clean-up.
void RegistroBoletosNotas::RegistrarBoletosPlugBoleto(const boleto::ClientePlugBoleto& cliente,
                                                      const boleto::EntregaArquivo& entrega) {
    ReabrirListaPlugBoleto();
    RestaurarSQLParametrosPlugBoleto();
    // Only while the first title has no number: a run that numbered them once does not again.
    Q_ParametrosPlugBoleto.First();
    if (!Q_ParametrosPlugBoleto.IsEmpty()) {
        const db::Field& numero = Q_ParametrosPlugBoleto.FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"));
        // Null, blanks and a lone "." all mean no number; the trim makes " . " count as well. When
        // the first title is in this state, every title of the run is sent to be numbered.
        if (numero.IsNull() || numero.AsString().trimmed() == u"." || numero.AsString().trimmed().isEmpty()) {
            // The keys are collected first, so that the numbering does not run while the dataset
            // is being walked.
            std::vector<core::Chave> titulos;
            for (Q_ParametrosPlugBoleto.First(); !Q_ParametrosPlugBoleto.Eof(); Q_ParametrosPlugBoleto.Next())
                titulos.push_back(chaveDaLinha(Q_ParametrosPlugBoleto, "SEQUENCIAL_TITULO_RECEBER"));
            for (core::Chave titulo : titulos)
                GerarNossoNumero(titulo);
            // The rows in memory still show the old state; without this second opening the
            // registration would not see the new numbers.
            RestaurarSQLParametrosPlugBoleto();
        }
    }
    if (m_log)
        m_log(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), kCorPretoBoleto);
    boleto::IncluirBoletosPlugBoleto(cliente, Q_ParametrosPlugBoleto, Q_Obs_Bancos, m_log, m_perguntador);
    cliente.Espera(std::chrono::milliseconds(150));
    // Has to come before the closing below, because it takes its titles from the rows of
    // Q_ParametrosPlugBoleto.
    GerarEImprimirPdfBoletos(cliente, entrega);
    FecharConsultasPlugBoleto();
}

// Starts from First because the earlier steps may have left the dataset on any row. Key 12 is
// emptied beforehand, so titles of a previous request do not slip into this one.
void RegistroBoletosNotas::Q_SolicitaPlugBoletoBeforeOpen() {
    xelpa::LimpaClausulaIn(kChaveTitulosPdf);
    for (Q_ParametrosPlugBoleto.First(); !Q_ParametrosPlugBoleto.Eof(); Q_ParametrosPlugBoleto.Next())
        xelpa::InsereClausulaIn(kChaveTitulosPdf,
                                chaveDaLinha(Q_ParametrosPlugBoleto, "SEQUENCIAL_TITULO_RECEBER"));
}

// Callable on its own, but only with Q_ParametrosPlugBoleto already open, as its rows decide which
// titles are fetched.
void RegistroBoletosNotas::GerarEImprimirPdfBoletos(const boleto::ClientePlugBoleto& cliente,
                                                    const boleto::EntregaArquivo& entrega) {
    Q_SolicitaPlugBoleto.Close();
    Q_SolicitaPlugBoletoBeforeOpen();
    Q_SolicitaPlugBoleto.Open();
    // With no title there is nothing to request or print, so the service is not called.
    if (Q_SolicitaPlugBoleto.IsEmpty())
        return;
    boleto::GerarPdfBoletosPlugBoleto(cliente, Q_SolicitaPlugBoleto, QStringLiteral("GESTAO_VENDAS"),
                                      QStringLiteral("E-DOC"), QString(), m_perguntador);
    // Printing follows the PDF step and works over the same dataset, so both cover the same
    // titles.
    boleto::ImprimirBoletosPlugBoleto(cliente, Q_SolicitaPlugBoleto, QStringLiteral("Print"), {}, QString(),
                                      m_perguntador, entrega);
}

} // namespace edocs::expedicao

// The payment parts of an NF-e (YA) and the intermediary's part (YB), with the intermediary
// indicator the header wrote and the validity of the payment codes 16 to 19.
#include "edocs/tx2/ConsultasNFe.h"
#include "edocs/tx2/DocumentosNFe.h"
#include "edocs/tx2/MontaNFe.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDate>

namespace edocs::tx2 {

namespace {

const QString kIndicadorIntermediador = QStringLiteral("indIntermed_B25c");

// Text that is not a number, or a validity that is not a date, blocks nothing. The comparison is
// strict: " 17 " one second before the validity gives true, at the validity itself false.
bool codigoAindaNaoValido(const QString& tpag, const QDateTime& hoje, const QDateTime& validade) {
    bool ok = false;
    const int codigo = tpag.trimmed().toInt(&ok);
    return ok && codigo >= 16 && codigo <= 19 && validade.isValid() && hoje < validade;
}

} // namespace

// Takes one of two paths. With card payments the header's indicator line stays and the time taken
// into hoje decides on YB; without them the server's time decides whether the indicator stays at
// all. Both refuse a code not yet valid before writing a YA line, so an abort leaves no payment
// part in the list.
void montarTagsPagamentoNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota,
                            const ContextoNFe& contexto) {
    // The intermediary indicator the header wrote: "1" only when its value is the integer 1.
    int indice = lista.IndiceDoCampo(kIndicadorIntermediador);
    bool inteiro = false;
    // A missing line, an empty value or text such as "1,0", which does not parse as an integer,
    // counts as "0".
    QString enviou =
        indice >= 0 && lista.ValorDoCampo(kIndicadorIntermediador).trimmed().toInt(&inteiro) == 1 && inteiro
            ? QStringLiteral("1")
            : QStringLiteral("0");

    // The manager is asked only when the context names no environment, and "P" is the last resort.
    // The queries get the letter, while the refusal's message shows this text.
    QString ambiente = contexto.ambiente.trimmed();
    if (ambiente.isEmpty() && contexto.ambienteDoManager)
        ambiente = contexto.ambienteDoManager().trimmed();
    if (ambiente.isEmpty())
        ambiente = QStringLiteral("P");
    const QString letra = LetraAmbiente(ambiente);

    const qint64 empresa = retornaEmpresaNFe(conexao, id_nota);
    const QString modelo = retornaModeloNFe(conexao, id_nota);
    const QDateTime validade =
        vigenciaNotaTecnica(conexao, QStringLiteral("2020.006"), empresa, modelo, QStringLiteral("1"), letra);
    const QDateTime hoje = contexto.agora ? contexto.agora() : QDateTime::currentDateTime();
    const QString cnpjIntermediador = CnpjIntermediadorDaNota(conexao, id_nota);
    const bool saida = retornaTipoDocumentoNFe(conexao, id_nota) == 1;

    // Captures by reference, so it binds the value enviou has at the moment of the call: a change
    // made before the next query opens reaches that query.
    const auto abre = [&](db::Query& q, const QString& sql) {
        q.SQL().SetText(sql);
        q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(id_nota);
        q.ParamByName(QStringLiteral("ENVIOU_B25C")).SetAsString(enviou);
        q.ParamByName(QStringLiteral("CNPJ_INTERMED")).SetAsString(cnpjIntermediador);
        q.ParamByName(QStringLiteral("AMBIENTE")).SetAsString(letra);
        q.Open();
    };
    const auto recusaSeAindaNaoValido = [&](db::Query& pagamentos) {
        if (!codigoAindaNaoValido(pagamentos.FieldByName(QStringLiteral("TPAG_YA02")).AsString(), hoje,
                                  validade))
            return;
        if (contexto.log)
            contexto.log(QStringLiteral(
                             "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos "
                             "a partir do dia ") +
                             validade.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                             QStringLiteral(" para o ambiente de ") + ambiente + QLatin1Char('.'),
                         CorLog::Falha);
        setarSituacaoNFeDigitacao(conexao, id_nota);
        core::Abort();
    };
    const auto abreYB = [&](db::Query& yb) {
        yb.SQL().SetText(SqlParte_YB());
        yb.ParamByName(QStringLiteral("ENVIOU_B25C")).SetAsString(enviou);
        yb.ParamByName(QStringLiteral("CNPJ_INTERMED")).SetAsString(cnpjIntermediador);
        yb.ParamByName(QStringLiteral("ID_PERFIL")).SetAsString(PerfilIntermediadorDaNota(conexao, id_nota));
        yb.Open();
    };

    db::Query cartao(nullptr, &conexao);
    abre(cartao, SqlTagsNFePagamentoCartao());
    db::Query yb(nullptr, &conexao);
    if (!cartao.IsEmpty()) {
        recusaSeAindaNaoValido(cartao);
        abreYB(yb);
        lista.Partes(QStringLiteral("YA"), cartao);
        // YB follows the YA parts as a single block, taken from the row its query stands on after
        // opening. Without a valid date it stays out even when the indicator is "1".
        if (enviou == u"1" && saida && validade.isValid() && hoje >= validade && !yb.IsEmpty())
            lista.Bloco(IncluirParte(QStringLiteral("YB")), SalvarParte(QStringLiteral("YB")), yb);
        return;
    }

    // The intermediary indicator stays only once the note is in force, and only for a validity
    // date after the first day of 2021; otherwise the header's line goes.
    const QDateTime inicio(QDate(2021, 1, 1), QTime(0, 0));
    // The server is asked for its time only after the two local tests pass. The bound is midnight
    // and exclusive: a validity of 1 January 2021 00:00 drops the indicator, while one of 00:01
    // that day keeps it once the server's clock gets there.
    if (!(validade.isValid() && validade > inicio && HoraDoServidor(conexao) >= validade)) {
        if (indice > 0)
            lista.Remove(indice);
        // Reset before the queries below open, so that they bind "0" and the test for YB at the
        // end fails too.
        enviou = QStringLiteral("0");
    }
    db::Query outros(nullptr, &conexao);
    abre(outros, SqlParteNFe());
    if (!outros.IsEmpty())
        recusaSeAindaNaoValido(outros);
    abreYB(yb);
    lista.Partes(QStringLiteral("YA"), outros);
    if (enviou == u"1" && saida && !yb.IsEmpty())
        lista.Bloco(IncluirParte(QStringLiteral("YB")), SalvarParte(QStringLiteral("YB")), yb);
}

// The version travels as text and is cast in the SQL. The payment code tests the result with
// isValid before comparing, so keep that test in new uses.
QDateTime vigenciaNotaTecnica(db::Connection& conexao, const QString& nota, qint64 empresa,
                              const QString& modelo, const QString& versao, const QString& ambiente) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("SELECT xelpa_pdv.datavigencianotatecnica(:NOTA, :EMPRESA, :MODELO, "
                                   "CAST(:VERSAO AS numeric), :AMBIENTE) VIGENCIA"));
    q.ParamByName(QStringLiteral("NOTA")).SetAsString(nota);
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("MODELO")).SetAsString(modelo);
    q.ParamByName(QStringLiteral("VERSAO")).SetAsString(versao);
    q.ParamByName(QStringLiteral("AMBIENTE")).SetAsString(ambiente);
    q.Open();
    return q.FieldByName(QStringLiteral("VIGENCIA")).AsDateTime();
}

// The database's clock in whole seconds. PostgreSQL's localtimestamp stands still at the start of
// the transaction, so repeated calls inside one transaction give the same time.
QDateTime HoraDoServidor(db::Connection& conexao) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("SELECT localtimestamp(0) AGORA"));
    q.Open();
    return q.FieldByName(QStringLiteral("AGORA")).AsDateTime();
}

} // namespace edocs::tx2

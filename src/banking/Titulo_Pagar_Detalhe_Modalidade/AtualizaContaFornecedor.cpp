// The supplier's bank data written from a payment modality row.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/AtualizaContaFornecedor.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

namespace banking {

namespace {

// An empty text is stored as Null.
QVariant texto(const QString& t) {
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

bool EscritaPixFornecedor(int bancoModalidade, const QString& modalidade) {
    // Both conditions must hold: 341 with "45" gives true, 341 with "03" or 33 with "45" gives
    // false. The modality is compared as text, so "045" does not match.
    const bool bancoPix =
        bancoModalidade == 341 || bancoModalidade == 237 || bancoModalidade == 41 || bancoModalidade == 637;
    return bancoPix && (modalidade == QLatin1String("45") || modalidade == QLatin1String("47"));
}

int AtualizaContaFornecedor(const ContaFornecedor& dados) {
    // Opened before the query, because the SELECT runs a routine that writes: an exception below
    // leaves the function before Commit.
    db::UnitOfWork unit;
    // The parameters of the write not chosen go as Null: with pix set, the bank and account texts
    // in dados are ignored, otherwise the key type and key are. The flag travels as text and is
    // cast to boolean in the statement.
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT /*PRG #6018 */ xelpa_mat.atualiza_conta_fornecedor(CAST(:FORNECEDOR AS numeric),"
            " CAST(:PIX AS boolean), CAST(:BANCO AS numeric), CAST(:AGENCIA AS varchar),"
            " CAST(:DIGITO_AGENCIA AS varchar), CAST(:CONTA AS varchar), CAST(:DIGITO_CONTA AS varchar),"
            " CAST(:TIPO_CHAVE AS varchar), CAST(:CHAVE_PIX AS varchar)) ALTERADAS"),
        {{QStringLiteral("FORNECEDOR"), dados.codigoFornecedor},
         {QStringLiteral("PIX"), dados.pix ? QStringLiteral("true") : QStringLiteral("false")},
         {QStringLiteral("BANCO"), dados.pix ? QVariant() : dados.banco},
         {QStringLiteral("AGENCIA"), dados.pix ? QVariant() : texto(dados.agencia)},
         {QStringLiteral("DIGITO_AGENCIA"), dados.pix ? QVariant() : texto(dados.digitoAgencia)},
         {QStringLiteral("CONTA"), dados.pix ? QVariant() : texto(dados.conta)},
         {QStringLiteral("DIGITO_CONTA"), dados.pix ? QVariant() : texto(dados.digitoConta)},
         {QStringLiteral("TIPO_CHAVE"), dados.pix ? texto(dados.tipoChave) : QVariant()},
         {QStringLiteral("CHAVE_PIX"), dados.pix ? texto(dados.chavePix) : QVariant()}});
    // The count is read while the query's row is at hand, before the unit is committed.
    const int alteradas = q->FieldByName(QStringLiteral("ALTERADAS")).AsInteger();
    unit.Commit();
    return alteradas;
}

} // namespace banking

#pragma once
// The rules of the bank registry that need no screen: a new bank's defaults and its first
// remittance number, the editing lock of a bank whose accounts are in slip homologation, the one
// default bar-code type of a bank, the field-name check of a field map, the copy and the delete of
// a bar-code type, and the history check of the statement mapping. Every value is bound.

#include "platform/core/Chave.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace db {
class DataSet;
} // namespace db

namespace banking {

// The caption of the registry's warnings.
inline const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");

// The layouts of the electronic-payment file a bank may have, in the order the editor lists them.
const QStringList& LeiautesPagFor();

// The defaults of a new bank row: no cheque positions, four year digits, "BOM PARA " before the due
// date, the layout "CNAB 240" and the first remittance number 1; the due-date position stays empty.
void PadroesNovoBanco(db::DataSet& banco);
// A first remittance number that is empty, zero or negative becomes 1.
void AjustaNumeroInicialRemessa(db::DataSet& banco);

// Whether a slip homologation record ties the bank: one of its accounts has one, or one of its
// accounts is the correspondent account of an account that has one.
bool BancoEmHomologacao(const QVariant& codigoBanco);

// Whether another bar-code type of the bank is its default.
bool ExisteOutroTipoPadrao(const QVariant& codigoBanco, const QVariant& idTipoCodBar);

// Whether the text, exactly as typed, names a column of the payment modality row (the catalogue
// keeps the names in upper case, so "valor" is refused).
bool NomeCampoValido(const QString& nomeCampo);

// The order of the next field row of a type among its rows of the given kind: one more than the
// highest stored, or 1.
int ProximaOrdemCampo(const QVariant& idTipoCodBar, int tipo);

// How many field rows the type's map holds.
int QuantidadeCamposTipo(const QVariant& idTipoCodBar);

// Copies the type with its whole map to the destination bank in one unit of work: a new type,
// never the default, and one new field row per row of the source, all with the destination bank.
// Returns the new type's id; nothing when the source type does not exist. The destination bank is
// checked by the caller (NomeDoBanco).
std::optional<core::Chave> CopiaTipoCodBar(const QVariant& idTipoOrigem, const QVariant& codigoBancoDestino);

// The stored name of a bank; nothing when no bank has the code.
std::optional<QString> NomeDoBanco(const QVariant& codigoBanco);

// Deletes the current bar-code type of `tipos` (a cached query with an update object) and every
// row of its map in one unit of work: both or neither.
void ExcluiTipoCodBar(db::DataSet& tipos);

// The kind of movement a bank history must have in a box of the statement mapping.
enum class TipoHistorico { Credito, Debito };

// The outcome of the history check: the history's description, or the refusal's message.
struct ChecagemHistorico {
    bool aceito = false;
    QString descricao;
    QString mensagem;
};
ChecagemHistorico ChecaHistoricoBancario(const QVariant& codigo, TipoHistorico tipo);

} // namespace banking

#pragma once
// The invoice's attachments without a screen, over the list Q_NotaEntradaAnexos (the invoice's own
// rows, TIPO "N", and its payables', TIPO "T", read-only here): UPD_NotaEntradaAnexos writes the
// invoice's own rows (never the content), the checks before one is stored, its save with the
// content of the file chosen, its delete, and opening any row's file. The content is stored and
// opened through xelpa::AnexoArquivo.
//
// An attachment commits on its own, the invoice stored first when the caller asks, in one unit of
// work: row and content together, or neither. A change without a new file keeps the stored content.

#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Query;
class DataSet;
} // namespace db

namespace xelpa {

class AnexoArquivo;

class AnexosNotaEntrada {
public:
    // `lista`: the list, with the parameter SEQUENCIAL_NOTA_ENTRADA; `nota` gives the invoice's key
    // for a new row. The list takes its writer and its events here.
    AnexosNotaEntrada(db::Query& lista, std::function<QVariant()> nota);

    // The row is the invoice's own (a payable's is only read here).
    static bool Propria(const db::DataSet& lista);

    // The row being stored has a file name and a description (run again by the post).
    void VerificaGravacao() const;
    // Stores the row being inserted or edited: the invoice first when `gravaNota` is given, the
    // row, and the content of `arquivoAnexado` (the full path of a file chosen; empty keeps the
    // stored content). One unit of work, committed.
    void Grava(const QString& arquivoAnexado, const std::function<void()>& gravaNota = {});
    // Deletes the current row (the invoice's own only), committed.
    void Exclui();
    // Opens the current row's file from its own table; the path written (empty when the user did
    // not want a program opened).
    QString Abre(AnexoArquivo& abridor) const;

private:
    db::Query& m_lista;
    std::function<QVariant()> m_nota;
};

} // namespace xelpa

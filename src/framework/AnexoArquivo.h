#pragma once
// The files attached to a row, kept in the row itself (a bytea column): reading the file a user
// chose, writing its content into the row, and opening a stored one through the desktop. Every
// screen of attachments (a payable's, an invoice's) stores and opens through this one service.
//
// Opening writes the content under a private temporary folder of the session (mode 0700), under
// the stored name reduced to its base name (both separators), into a new file that never replaces
// another one ("nome (2).pdf" when the name is taken); a type the desktop would run as a program
// is handed on only when the user says so.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class DataSet;
} // namespace db

namespace xelpa {

class Perguntador;

// The tables whose rows keep attachments: their content column is ARQUIVO, their name
// NOME_ARQUIVO.
enum class TabelaAnexo {
    TituloPagar, // XELPA_FIN.TITULO_PAGAR_ANEXOS by ID_TITULO_PAGAR_ANEXOS
    NotaEntrada, // XELPA_MAT.NOTA_ENTRADA_ANEXOS by ID_NOTA_ENTRADA_ANEXOS
};

class AnexoArquivo {
public:
    // Hands a written file to the desktop; true when the request was handed on.
    using Abridor = std::function<bool(const QString& caminho)>;

    // Questions go to `perguntador`; `abridor` (the desktop's by default) opens the file written.
    explicit AnexoArquivo(Perguntador& perguntador, Abridor abridor = {});

    // The content of a file the user chose; raises core::Exception when it cannot be read.
    static QByteArray LeArquivo(const QString& caminho);
    // The name without any folder, "/" and "\" both taken as separators; "anexo" for a name that
    // is empty, "." or "..".
    static QString NomeBase(const QString& nome);
    // A type the desktop would run (by its extension, or a content that starts as a program).
    static bool Executavel(const QString& nome, const QByteArray& conteudo);
    // Why the row about to be stored is refused (no NOME_ARQUIVO, no DESCRICAO); empty when it
    // may be stored.
    static QString RecusaGravacao(const db::DataSet& linha);
    // Writes `conteudo` into ARQUIVO of the row `id` (inside the caller's unit of work).
    static void GravaConteudo(TabelaAnexo tabela, const QVariant& id, const QByteArray& conteudo);
    // Q_NotaEntradaAnexos: an invoice's own attachments and its payables' (by
    // :SEQUENCIAL_NOTA_ENTRADA), read by the invoice editor and by the payables alike: TIPO "N"
    // (the invoice) or "T" (a payable), ORIGEM, DESCRICAO, NOME_ARQUIVO, ID_NOTA_ENTRADA_ANEXOS and
    // SEQUENCIAL_NOTA_ENTRADA (Null for a payable's), ID_ANEXO (the key in its own table).
    static QString SqlAnexosNotaEntrada();
    // The session's private folder for opened attachments, made (0700) when it does not exist.
    static QString PastaPrivada();

    // Reads NOME_ARQUIVO and ARQUIVO of the row `id` and opens the file. The path written, or empty
    // when the user did not want a program opened. A row without content, a file that cannot be
    // written or a desktop that does not open it raise core::Exception.
    QString Abre(TabelaAnexo tabela, const QVariant& id);
    // The same for a content already read.
    QString AbreConteudo(const QString& nome, const QByteArray& conteudo);

private:
    Perguntador& m_perguntador;
    Abridor m_abridor;
};

} // namespace xelpa

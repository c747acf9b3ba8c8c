/*
 * Writes the e-mail part of a TX2 text from the address lists. NF-e and NFS-e share one helper
 * that picks the recipients and adds subject and body; they differ in separator, wording and the
 * PDF line. Each has an overload that fetches the addresses from the database and passes them to
 * the one that formats them.
 */
#include "edocs/tx2/LinhasEmail.h"

#include "edocs/tx2/TextoTX2.h"

namespace edocs::tx2 {

namespace {

// The address lines and, when there is an address, the subject and the text; true when written.
bool linhasEmail(TextoTX2& lista, const QString& destinatario, const QString& transportadora,
                 const QString& assunto, const QString& texto) {
    // The trimmed copies only decide whether a list is empty; the lines carry the lists as
    // received.
    const QString d = destinatario.trimmed();
    const QString t = transportadora.trimmed();
    if (d.isEmpty() && t.isEmpty())
        return false;
    if (!d.isEmpty()) {
        lista.Linha(QStringLiteral("EmailDestinatario=") + destinatario);
        if (!t.isEmpty())
            lista.Linha(QStringLiteral("EmailCCo=") + transportadora);
    } else {
        // With the carrier alone, its list takes the main recipient line and no copy line is
        // written.
        lista.Linha(QStringLiteral("EmailDestinatario=") + transportadora);
    }
    lista.Linha(QStringLiteral("Assunto=") + assunto);
    lista.Linha(QStringLiteral("Texto=") + texto);
    return true;
}

} // namespace

void montarTagsEmailNFe(TextoTX2& lista, const EmailsNFe& emails) {
    // The helper's result keeps the PDF line out when there was no address to write.
    if (linhasEmail(lista, emails.destinatario, emails.transportadora,
                    QStringLiteral("NOTA FISCAL ELETRÔNICA : ") + emails.numeroDocumento,
                    QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ")))
        lista.Linha(QStringLiteral("AnexaPDF=1"));
}

void montarTagsEmailNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    montarTagsEmailNFe(lista, buscarEmailsNFe(conexao, id_nota));
}

void montarTagsEmailNFSe(TextoTX2& lista, const EmailsNFe& emails) {
    // Copied because replace edits in place and emails is const; "A,B" becomes "A;B".
    QString d = emails.destinatario;
    QString t = emails.transportadora;
    linhasEmail(lista, d.replace(QLatin1Char(','), QLatin1Char(';')),
                t.replace(QLatin1Char(','), QLatin1Char(';')),
                QStringLiteral("NOTA FISCAL DE SERVICO ELETRONICA : ") + emails.numeroDocumento,
                QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica "));
}

void montarTagsEmailNFSe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota) {
    montarTagsEmailNFSe(lista, buscarEmailsNFe(conexao, id_nota));
}

} // namespace edocs::tx2

#pragma once
// The e-mail lines of a document's TX2 text: the manager mails the authorised document to the
// recipient's billing addresses with the carrier's in copy (or to the carrier's alone).

#include "edocs/tx2/DocumentosNFe.h"
#include "platform/core/Chave.h"

namespace edocs::tx2 {

class TextoTX2;

// "EmailDestinatario=", "EmailCCo=", "Assunto=", "Texto=", "AnexaPDF=1"; nothing without an address.
void montarTagsEmailNFe(TextoTX2& lista, const EmailsNFe& emails);
void montarTagsEmailNFe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);
// The same for an NFS-e: addresses separated by ";", its own subject and text, no PDF line.
void montarTagsEmailNFSe(TextoTX2& lista, const EmailsNFe& emails);
void montarTagsEmailNFSe(TextoTX2& lista, db::Connection& conexao, core::Chave id_nota);

} // namespace edocs::tx2

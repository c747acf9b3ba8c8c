#pragma once
// What every importer generation's working state shares: how its in-memory datasets get their
// fields, the item rows' rates at zero when a row is added, the document's dd/MM/yyyy dates and the
// refusal that is raised on the batch road and shown on screen. Which fields each dataset has is
// each generation's own (their fields, order and sizes differ on purpose).

#include "framework/Perguntador.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QString>
#include <initializer_list>

namespace xml_import {
namespace campos {

struct Campo {
    const char* nome;
    db::FieldType tipo;
    int tamanho = 0; // a text without size has 20 characters
    const char* formato = nullptr;
};

// Adds the fields, in order, with their display formats.
void Define(db::MemDataSet& ds, std::initializer_list<Campo> campos);

// The money format of the importers' datasets.
constexpr const char* kMoeda = "###,###,###,##0.00";

} // namespace campos

// A new item row starts with its rates (IPI, PIS, COFINS, ICMS, ICMS ST) at zero.
void ZeraAliquotasDeItemNovo(db::MemDataSet& itens);

// A date written dd/MM/yyyy; invalid when the text is none.
QDate DataDoTexto(const QString& ddmmyyyy);

// Who an importer's rules ask and tell (`framework/Perguntador.h`): the asker its caller gave,
// else the road's own, the answer-No asker on the batch road (`lote`), the user's on screen.
xelpa::Perguntador& PerguntadorDoImportador(xelpa::Perguntador* dado, bool lote);

// The importers' refusal through their asker: without a screen raised as core::Exception with its
// text; on screen shown in a message box with the title and the action stopped silently.
[[noreturn]] void RecusaDoImportador(xelpa::Perguntador& perguntas, const QString& mensagem,
                                     const QString& titulo);
// The same in a message dialog of the kind (warning, error) with its OK button.
[[noreturn]] void RecusaDoImportador(xelpa::Perguntador& perguntas, const QString& mensagem,
                                     ui::MsgDlgType tipo);

} // namespace xml_import

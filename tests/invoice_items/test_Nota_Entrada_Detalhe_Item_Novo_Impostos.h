#pragma once
// The item editor's tax tabs over the first item of an open demo invoice, driven as a user drives them.

#include "support/DemoFixture.h"

#include "framework/C_Global_Form.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/FormDriver.h"

#include <QTest>
#include <functional>

namespace registro {

using invoice_items::F_Nota_Entrada_Detalhe_Item_Novo;
using invoice_items::TF_Nota_Entrada_Detalhe_Item_Novo;

class EditorImpostosTest : public registro::EditorDemoTest {
protected:
    void SetUp() override {
        EditorDemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        item = static_cast<TF_Nota_Entrada_Detalhe_Item_Novo*>(F_Nota_Entrada_Detalhe_Item_Novo);
        ASSERT_TRUE(item);
        nota = NotaAbertaComItens();
        ASSERT_GT(nota, 0);
    }

    // The item editor on the invoice's first item; `driver` works on it, then both editors are left
    // without saving.
    void NoItem(const std::function<void(QDialog&)>& driver) {
        Posiciona(*lista, nota);
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            editor->Q_Item_Entrada->First();
            modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& f) {
                driver(f);
                item->MainTable->Cancel();
                item->B_Sair->click();
            });
            editor->b_modifica_item->click();
            editor->B_Sair->click();
        });
        editor->AlteraRegistro(*lista->Q_Nota_Entrada);
    }

    db::Field& Campo(const char* nome) { return editor->Q_Item_Entrada->FieldByName(QLatin1String(nome)); }
    QString Texto(const char* nome) { return Campo(nome).AsString(); }
    QString Valor(const char* nome) { return Campo(nome).AsBCD().Normalized().ToString(); }
    QString Cabecalho(const char* nome) {
        return item->Nota().Q_Nota_Entrada().FieldByName(QLatin1String(nome)).AsString();
    }
    // Types into an edit of the item editor and leaves it, as the user does.
    void DigitaESai(const char* edit, const QString& texto) {
        testsupport::Digita(*item, QLatin1String(edit), texto);
        auto* e = item->findChild<QWidget*>(QLatin1String(edit));
        if (texto.isEmpty()) // the selected text is erased
            QTest::keyClick(e, Qt::Key_Backspace);
        xelpa::SaiDoControle(e);
    }

    TF_Nota_Entrada_Detalhe_Item_Novo* item = nullptr;
    int nota = 0;
};

} // namespace registro

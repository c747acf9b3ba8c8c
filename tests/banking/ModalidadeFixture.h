#pragma once
// The fixture of the modality editor's tests: the demo user's session, the module's port to the
// editor, and the payable editor's modality tab over a demo payable with its modality editor.
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/PortaEditorModalidade.h"
#include "payables/Titulo_Pagar_Detalhe/AbaModalidade.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

using banking::TF_Titulo_Pagar_Detalhe_Modalidade;

class ModalidadeTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (IsSkipped())
            return;
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        payables::DefinePortaEditorModalidade(banking::PortaEditorModalidade());
    }
    void TearDown() override {
        aba = nullptr;
        host.reset();
        lista.reset();
        payables::DefinePortaEditorModalidade({});
        DemoTest::TearDown();
    }
    // The modality tab over the payable, as the payable editor holds it.
    void Abre(int chave) {
        lista = std::make_unique<payables::TF_Titulo_Pagar>();
        lista->AbreTitulo(chave);
        ASSERT_FALSE(lista->Q_TituloPagar->IsEmpty());
        contexto.lista = lista.get();
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        aba = new payables::AbaModalidade(contexto, host.get());
        layout->addWidget(aba);
        aba->Abre();
        editor = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(aba->F_Titulo_Pagar_Detalhe_Modalidade());
        ASSERT_NE(editor, nullptr);
    }
    // The demo payable whose modality is on `banco`.
    int TituloDoBanco(int banco) {
        return Conta(
            QStringLiteral("SELECT min(sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar_modalidade "
                           "WHERE codigo_banco_modalidade = %1")
                .arg(banco));
    }
    db::Query& Modalidades() { return *aba->Q_Titulo_Modalidade(); }
    db::Field& Campo(const char* nome) { return Modalidades().FieldByName(QLatin1String(nome)); }
    db::Field& CampoTitulo(const char* nome) {
        return lista->Q_TituloPagar->FieldByName(QLatin1String(nome));
    }
    QStringList PaginasVisiveis() {
        QStringList v;
        for (int i = 0; i < editor->PageControl1->count(); ++i)
            if (editor->PageControl1->isTabVisible(i))
                v << editor->PageControl1->widget(i)->objectName();
        return v;
    }
    // Shows the editor on the row as it stands (inserted or edited by the test) and runs `driver`.
    void Mostra(const std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade&)>& driver) {
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](QDialog& d) {
            testsupport::MostraAtiva(d);
            QApplication::processEvents();
            driver(static_cast<TF_Titulo_Pagar_Detalhe_Modalidade&>(d));
            // Closed without the close question: the test puts the row back itself.
            d.QDialog::done(0);
        });
        ui::ShowModal(editor);
    }

    payables::ContextoEditorTitulo contexto;
    std::unique_ptr<payables::TF_Titulo_Pagar> lista;
    std::unique_ptr<QWidget> host;
    payables::AbaModalidade* aba = nullptr;
    TF_Titulo_Pagar_Detalhe_Modalidade* editor = nullptr;
};

} // namespace testsupport

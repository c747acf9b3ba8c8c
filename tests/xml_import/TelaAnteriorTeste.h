#pragma once
// What the tests of the older importer screens do as a clerk does: the document asked in the fetch
// dialog, and the entry date and category given on the screen it opened.

#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/TNumEdit.h"
#include "support/FormDriver.h"
#include "xml_import/screens/TelaImportadorAnterior.h"
#include "xml_import/screens/U_Dados_XML_Novo.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateEdit>
#include <QTest>

namespace xml_import_teste {

// A sample of tests/data/xml_import asked in the dialog and imported: an NF-e by the key its file
// name begins with (the document manager answers it), a CT-e from its file.
inline void PedeNoDialogo(xelpa::TF_Dados_XML_Novo& dlg, const char* amostra, bool nfe) {
    if (nfe) {
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"), QString::fromLatin1(amostra).left(44));
    } else {
        dlg.RGPTIPO->Button(1)->click();
        testsupport::Digita(dlg, QStringLiteral("edt_ChaveAcesso"),
                            QStringLiteral(XELPA_SOURCE_DIR "/tests/data/xml_import/") +
                                QLatin1String(amostra));
    }
    testsupport::Clica(dlg, QStringLiteral("B_Importa"));
}

// The screen at the office size, today's entry date and the category typed and left.
inline void DigitaDataECategoria(xelpa::TelaImportadorAnterior& tela, const QString& categoria) {
    tela.setWindowState(Qt::WindowNoState);
    tela.resize(1366, 768);
    tela.edt_Data->setDate(QDate::currentDate());
    testsupport::Digita(tela, QStringLiteral("edt_CategoriaEntrada"), categoria);
    QTest::keyClick(tela.edt_CategoriaEntrada, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace xml_import_teste

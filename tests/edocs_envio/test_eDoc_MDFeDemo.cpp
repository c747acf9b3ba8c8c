// The console's MDF-e page on the demo installation: the demo's closed manifests listed and ticked,
// and a picture of the page (build/test-output/edocs_envio/edoc_mdfe.png).
#include "SimuladoDemo.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

using namespace edocs;

namespace {

class MDFeDemoTest : public edocstest::SimuladoDemoTest {};

} // namespace

TEST_F(MDFeDemoTest, APaginaDoMDFeListaOsManifestosDaDemonstracao) {
    xelpa::LimpaClausulaIn(16);
    for (int id : {9100001, 9100002})
        xelpa::InsereClausulaIn(16, id);
    TF_eDoc form;
    ASSERT_TRUE(form.preparaMDFe());
    form.resize(1366, 768);
    form.show();
    ASSERT_EQ(form.Q_MDFe->RecordCount(), 2);
    for (form.Q_MDFe->First(); !form.Q_MDFe->Eof(); form.Q_MDFe->Next())
        EXPECT_EQ(form.Q_MDFe->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    EXPECT_TRUE(form.TabSheetMDFe->isVisible());
    ASSERT_TRUE(
        testsupport::SavePicture(form, QStringLiteral("edocs_envio"), QStringLiteral("edoc_mdfe.png")));
}

// The console's NFS-e page on the demo installation against the manager's stand-in, as under
// ./run: the demo's service invoice listed and ticked, sent and authorised (the key dialog closed
// without a key), a picture of the page (build/test-output/edocs_nfse/edoc_nfse.png), and its
// preview, the manager's PDF; the host's entry lists the company's service invoices.
#include "edocs_envio/SimuladoDemo.h"
#include "edocs_nfse/FixtureNFSe.h"
#include "framework/U_XELPA_Banco.h"
#include "module/PortaEDocNota.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/TestOutput.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

// The key the host lists the company's service invoices under.
constexpr int kChaveNotasServico = 30;

class NFSeDemoTest : public edocstest::SimuladoDemoTest {};

} // namespace

TEST_F(NFSeDemoTest, ANotaDeServicoDaDemonstracaoEnviadaEAutorizada) {
    xelpa::LimpaClausulaIn(kChaveNotasServico);
    xelpa::InsereClausulaIn(kChaveNotasServico, nfsetest::kNFSeDemo);
    TF_eDoc form;
    ASSERT_TRUE(form.preparaNFSe(kChaveNotasServico));
    form.resize(1366, 768);
    form.show();
    ASSERT_EQ(form.Q_NFSe->RecordCount(), 1);
    EXPECT_EQ(form.Q_NFSe->FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    modals.Drive(QStringLiteral("F_eDocSetaChaveNFSe"), [](QDialog& d) { d.done(ui::mrCancel); });
    form.btnEnviaClick();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT situacao FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = %1")
                         .arg(nfsetest::kNFSeDemo)),
              u"A")
        << Log(form).toStdString();
    EXPECT_TRUE(Log(form).contains(u"NFS-e: 101 : RPS convertido em NFS-e")) << Log(form).toStdString();
    ASSERT_TRUE(
        testsupport::SavePicture(form, QStringLiteral("edocs_nfse"), QStringLiteral("edoc_nfse.png")));

    // Authorised, its preview is the manager's PDF.
    QStringList abertos;
    form.abreArquivoEdoc = [&abertos](const QString& arquivo) {
        abertos << arquivo;
    };
    form.previewNFSe();
    ASSERT_EQ(abertos.size(), 1) << Log(form).toStdString();
    QFile pdf(abertos.first());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
}

TEST_F(NFSeDemoTest, OHostAbreOConsoleNasNotasDeServicoDaEmpresa) {
    QList<qint64> listadas;
    modals.Drive(QStringLiteral("F_eDoc"), [&listadas](QDialog& janela) {
        auto& console = static_cast<TF_eDoc&>(janela);
        EXPECT_TRUE(console.abaNFSeAtiva());
        for (console.Q_NFSe->First(); !console.Q_NFSe->Eof(); console.Q_NFSe->Next())
            listadas << console.Q_NFSe->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt();
        janela.reject();
    });
    modulo::GerenciaNFSeDaEmpresa();
    // The head office's one service invoice; its sales NF-e are not service invoices.
    EXPECT_EQ(listadas, QList<qint64>{nfsetest::kNFSeDemo});
}

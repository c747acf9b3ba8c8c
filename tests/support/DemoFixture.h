#pragma once
// The register's tests (and the layouts' and the item editor's) work on the demo installation: a
// database built once per test program from the template and every script of db/demo, and for each
// test a copy of it of its own (the tests save and delete invoices). The demo database is named
// after the process, so every shard of a sharded test program builds its own.

#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Query.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/Textos.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace xelpa {
// The register's editor as a whole (the editor's private header U_Nota_Entrada_Detalhe_Novo_p.h).
class TF_Nota_Entrada_Detalhe_Novo;
} // namespace xelpa

namespace registro {

// The tables a save of the header record could write: the header, its items, the audit log and the
// messages queued for after the commit. A refused save leaves them as they were (RowPicture).
const QStringList& TabelasDaGravacao();

// The demo database of this program (built at the first call); empty without a test cluster.
QString DemoTemplate();

class DemoTest : public testsupport::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The session as the demo user would have it: company 1, the register's program, no rights
    // taken away. `usuario` "XELPA_DEMO" logs the session in as that user (companies 1 to 3).
    void Sessao(double empresa = 1, const QString& usuario = {});
    // Writes a configuration column of the installation.
    void Config(const QString& coluna, const QString& valorSql);
    // The list form as the module creates it; shown when `mostra`.
    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> Abre(bool mostra = true);
    // The register's header record positioned on one invoice (every state, any period).
    void Posiciona(xelpa::TF_Nota_Entrada_Novo& form, int sequencial);
    // Keys of the rows the list shows, in order.
    static QList<int> Chaves(db::Query& q);
    // A copy of the demo invoice `modelo` (with its items) under a new key and number, in the given
    // state. Saving tests copy invoice 8, a service invoice on paper (no access key to check).
    int NovaNota(int modelo, const QString& situacao, bool comItens = true);
    // The demo's open invoice of lowest key that has items.
    int NotaAbertaComItens();
    // A copy of the demo category `modelo` under a new key with the flags given as "COL = value, ...".
    int NovaCategoria(int modelo, const QString& flags);

    ui::ScriptedDialogs dialogs;
    ui::ScriptedModals modals;

private:
    std::optional<testsupport::OwnDatabase> m_demo;
};

// Fills the document of a new invoice in the header record as a services invoice on paper numbered
// `numero`: series "1", species "NFS", issued today, model 01, 980.10 of services and as its total.
void PreencheNotaDeServicos(db::DataSet& cabecalho, int numero);

// The register, not shown, with its editor.
class EditorDemoTest : public DemoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the editor on the invoice `nota` as the register's "Altera" does; `driver` works on it
    // while it is open and leaves it.
    void Altera(int nota, const ui::ScriptedModals::Driver& driver);
    // The register made again, with its editor: it reads the company's parameters when it opens.
    void Reabre();

    std::unique_ptr<xelpa::TF_Nota_Entrada_Novo> lista;
    xelpa::TF_Nota_Entrada_Detalhe_Novo* editor = nullptr;
};

} // namespace registro

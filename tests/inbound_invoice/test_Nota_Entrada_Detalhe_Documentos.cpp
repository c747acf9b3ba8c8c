// The referenced documents tab and its row dialog: apportioned shares, the lookups of the named
// entry and exit notes with their refusals, the expansion of a load manifest, the kind and
// apportionment mode, producer notes typed by hand, and the tab's delete and modify commands.
// Every refusal leaves the stored rows as they were.
#include "test_Nota_Entrada_Detalhe_Itens.h"

#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/PageControl.h"
#include "support/TestOutput.h"

#include <QDate>
#include <QToolButton>

using namespace xelpa;

namespace itens {
namespace {

using Dialogo = TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

// Fixture for the documents tab. Nota prepares an invoice, Linha seeds document rows straight into
// the table, NaAba and Adiciona drive the editor and the row dialog, and Linhas reads the stored
// rows back as one string. A test for a refusal takes that string before and after and expects no
// difference.
class DocumentosTest : public ItensTest {
protected:
    // A copy of demo invoice 4 whose category relates documents, of the given kind.
    int Nota(const char* tipo = "NE", const char* colunas = "rateio_manual = 0") {
        const int nota = Copia(4);
        // The flag belongs to the category, so this changes what holds for every invoice of
        // category 4 and not just for the copy. An invoice moved to another category needs the
        // flag set there too.
        Sql(QStringLiteral("UPDATE xelpa_mat.categoria_nota_entrada SET relacionar_documentos = 1 "
                           "WHERE sequencial_categoria_entrada = 4"));
        // `colunas` is pasted in as SQL assignments, so one argument can set several columns, as
        // in "rateio_manual = 1, valor_total = 1000". An argument of one's own replaces the
        // default, and rateio_manual then keeps the copied value unless it is named again.
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET tipo_documentos_relacionados = '%1', %2 "
                           "WHERE sequencial_nota_entrada = %3")
                .arg(QLatin1String(tipo), QLatin1String(colunas))
                .arg(nota));
        return nota;
    }

    // Supplier entry notes other than `nota`, with a series and a species, whose number, series,
    // species and CNPJ name one note.
    struct Entrada {
        // The key of the note, sequencial_nota_entrada. Cases that describe a note which should
        // not be found carry 0 here.
        int chave;
        QString numero, serie, especie, cnpj;
    };
    // Returns at most `quantas` notes and possibly fewer, so callers assert the size before
    // indexing. The result is in ascending key order, the same order Linhas uses, which lets
    // expected strings list e[0], e[1], e[2] in turn.
    std::vector<Entrada> Entradas(int nota, int quantas) {
        // The NOT EXISTS part drops a note when any other note has the same number, series,
        // species and CNPJ. That inner search does not leave out `nota`, so a note sharing all
        // four with the invoice being edited is not offered either. Cancelled notes count as
        // duplicates as well, since the inner search has no status filter.
        auto q = xelpa::AbreConsulta(QStringLiteral(R"(
SELECT n.sequencial_nota_entrada, CAST(n.nota_entrada AS varchar) numero, n.serie, n.especie, f.cgc
  FROM xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = n.codigo_fornecedor
 WHERE n.sequencial_nota_entrada <> :NOTA AND n.situacao NOT IN ('C', 'R') AND n.serie <> '' AND n.especie <> ''
   AND NOT EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada o JOIN xelpa_mat.fornecedor g
                     ON g.codigo_fornecedor = o.codigo_fornecedor
                    WHERE o.sequencial_nota_entrada <> n.sequencial_nota_entrada AND o.nota_entrada = n.nota_entrada
                      AND o.serie = n.serie AND o.especie = n.especie AND g.cgc = f.cgc)
 ORDER BY 1 LIMIT :QUANTAS)"),
                                     {{QStringLiteral("NOTA"), nota}, {QStringLiteral("QUANTAS"), quantas}});
        std::vector<Entrada> r;
        // Fields are read by position, so the SELECT list and the members of Entrada must keep the
        // same order.
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsString(), q->Fields(2).AsString(),
                         q->Fields(3).AsString(), q->Fields(4).AsString()});
        return r;
    }

    // Inserts a document row without going through the dialog, so a test can seed states the
    // dialog's own checks would stand in the way of, such as shares above the total. Both strings
    // go into the statement as they are: text values need their own quotes, and the two lists must
    // match in length and order.
    void Linha(int nota, const QString& colunas, const QString& valores) {
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.nota_entrada_documentos (id_nota_entrada_documentos, "
                "sequencial_nota_entrada, %1) VALUES (nextval('xelpa_mat.sq_nota_entrada_documentos'), "
                "%2, %3)")
                .arg(colunas)
                .arg(nota)
                .arg(valores));
    }

    // concat_ws skips nulls, so a row shows just what it holds: "E/12/600.00" for an entry note
    // with a share, "S/801/9001" for an exit note with a manifest, "I" for a row with none of
    // these. PostgreSQL sorts nulls last, which puts rows without a related note at the end. No
    // rows give an empty string instead of null.
    QString Linhas(int nota) {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(concat_ws('/', tipo, nota_entrada_relacionada, "
                           "nota_saida_relacionada, sequencial_romaneio, valor_rateio), ' ' ORDER BY "
                           "nota_entrada_relacionada, nota_saida_relacionada), '') FROM "
                           "xelpa_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }

    // Opens the invoice on the tab; `acao` works on it, then the editor is left.
    void NaAba(int nota, const std::function<void()>& acao) {
        // The tab is selected before `acao` runs, so the action finds the page active.
        Altera(nota, [&](QDialog&) {
            editor->PageControl1->SetActivePage(editor->tsDocumentosRelacionados);
            // The exit button is clicked as soon as `acao` returns. An action that leaves unsaved
            // changes must therefore register the answer to the save question itself, before it
            // ends.
            acao();
            editor->B_Sair->click();
        });
    }

    // Adds a row through the dialog, driven by `driver`.
    void Adiciona(int nota, const std::function<void(Dialogo&, db::DataSet&)>& driver) {
        NaAba(nota, [&] {
            // The driver is registered before the click below, because the click opens the modal
            // dialog and the driver has to work on it while it is open.
            modals.Drive(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"),
                         [&](QDialog& d) {
                             // The cast relies on the form name given to Drive: it must be the
                             // name of this dialog class and no other.
                             auto& dlg = static_cast<Dialogo&>(d);
                             driver(dlg, *dlg.MainTable);
                         });
            editor->b_addDocumentosRelacionados->click();
        });
    }

    // Saves the dialog expecting `mensagem` (containing it when `parte`); it stays open and is left.
    void Recusa(Dialogo& dlg, const QString& mensagem, bool parte = false) {
        // The expected message is registered before the save click that raises it.
        if (parte)
            dialogs.ExpectContaining(mensagem);
        else
            dialogs.Expect(mensagem);
        dlg.B_Grava->click();
        // The refused row still holds its edits, so leaving the dialog asks whether to save.
        // Answering no discards them, which is what lets callers compare the stored rows
        // afterwards.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        dlg.B_Sair->click();
    }

    // Writes the dataset field instead of typing into the control, so leaving the control is not
    // simulated. Tests that need what happens on leaving a field call the dialog's exit handler
    // themselves.
    static void Campo(db::DataSet& q, const char* nome, const QVariant& valor) {
        q.FieldByName(QLatin1String(nome)).SetValue(valor);
    }
};

// The invoice total is 1000 and the seeded shares are 600 and 300, so 100 is pending. A share of
// 150 makes 1050 and is refused, while 100 reaches the total exactly and is accepted.
TEST_F(DocumentosTest, ManualSharesStartWithWhatIsPendingAndMayNotExceedTheTotal) {
    const int nota = Nota("NE", "rateio_manual = 1, valor_total = 1000");
    const auto e = Entradas(nota, 3);
    ASSERT_EQ(e.size(), 3u);
    Linha(nota, QStringLiteral("tipo, nota_entrada_relacionada, valor_rateio"),
          QStringLiteral("'E', %1, 600").arg(e[0].chave));
    Linha(nota, QStringLiteral("tipo, nota_entrada_relacionada, valor_rateio"),
          QStringLiteral("'E', %1, 300").arg(e[1].chave));
    const QString antes = Linhas(nota);
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // The new row already carries the pending share, 1000 - 600 - 300 = 100, before anything
        // is typed.
        EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR_RATEIO")).AsString(), QStringLiteral("100"));
        EXPECT_TRUE(dlg.DBEditValorRateio->isVisibleTo(&dlg));
        // The note is found by its party's CNPJ and number; its series and species come with it.
        Campo(q, "CODIGO_FORNECEDOR", e[2].cnpj);
        // The party goes in first, because the number alone is looked up together with it. Series
        // and species are left untyped to show that the lookup fills them.
        dlg.edt_fornecedor_cliente_neExit();
        Campo(q, "NUMERO_DOCUMENTO", e[2].numero);
        dlg.edt_numero_nota_neExit();
        // The found note's key is held by the dialog itself, apart from the row's typed fields.
        EXPECT_EQ(dlg.nota_entrada_relacionada.toInt(), e[2].chave);
        EXPECT_EQ(q.FieldByName(QStringLiteral("SERIE")).AsString(), e[2].serie);
        Campo(q, "VALOR_RATEIO", Dec("150"));
        dialogs.Expect(
            QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ 1050 "
                           "ultrapassou o valor da nota Fiscal R$ 1000! Por Favor Verifique!"));
        dlg.B_Grava->click();
        // After the refusal the dialog stays open with nothing stored, and the same dialog can be
        // corrected and saved.
        EXPECT_EQ(Linhas(nota), antes);
        Campo(q, "VALOR_RATEIO", Dec("100"));
        dlg.B_Grava->click();
    });
    // The 600.00 form comes from the column's stored scale. The new row is last because e[2] has
    // the highest key.
    EXPECT_EQ(Linhas(nota), QStringLiteral("E/%1/600.00 E/%2/300.00 E/%3/100.00")
                                .arg(e[0].chave)
                                .arg(e[1].chave)
                                .arg(e[2].chave));
}

// With no rows the whole 1000 is pending, 600 + 300 leaves 100, and 600 + 500 is already 100 over
// the total and gives 0 instead of -100.
TEST_F(DocumentosTest, ThePendingShareIsNeverNegative) {
    struct Caso {
        const char* partes;
        const char* pendente;
    };
    for (const Caso& c : {Caso{"", "1000"}, Caso{"600,300", "100"}, Caso{"600,500", "0"}}) {
        SCOPED_TRACE(c.partes);
        // A fresh copy for each case, so the shares of one case do not count in the next.
        const int nota = Nota("NE", "rateio_manual = 1, valor_total = 1000");
        // Skipping empty parts makes the "" case insert no row at all, where a plain split would
        // give one empty value and a broken INSERT.
        for (const QString& parte : QString::fromLatin1(c.partes).split(QLatin1Char(','), Qt::SkipEmptyParts))
            Linha(nota, QStringLiteral("tipo, valor_rateio"), QStringLiteral("'E', %1").arg(parte));
        NaAba(nota,
              [&] { EXPECT_EQ(editor->retornaValorPendenteRel(), core::Decimal::FromString(c.pendente)); });
    }
}

TEST_F(DocumentosTest, TheNamedEntryNoteMustBeOneOtherLiveNoteNotYetReferenced) {
    const int nota = Nota();
    const auto e = Entradas(nota, 2);
    ASSERT_EQ(e.size(), 2u);
    Linha(nota, QStringLiteral("tipo, nota_entrada_relacionada"), QStringLiteral("'E', %1").arg(e[0].chave));
    // The note is cancelled after Entradas has picked it, since that query leaves out cancelled
    // notes.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada = %1")
            .arg(e[1].chave));
    // The invoice's own identity is read from the database, so the case names the very note being
    // edited by number, series, species and CNPJ.
    auto propria = xelpa::AbreConsulta(
        QStringLiteral("SELECT CAST(n.nota_entrada AS varchar) numero, n.serie, n.especie, f.cgc FROM "
                       "xelpa_mat.nota_entrada n JOIN xelpa_mat.fornecedor f ON f.codigo_fornecedor = "
                       "n.codigo_fornecedor WHERE n.sequencial_nota_entrada = :NOTA"),
        {{QStringLiteral("NOTA"), nota}});
    const Entrada ela{nota, propria->Fields(0).AsString(), propria->Fields(1).AsString(),
                      propria->Fields(2).AsString(), propria->Fields(3).AsString()};
    struct Caso {
        const char* nome;
        Entrada nota;
        const char* mensagem;
    };
    // The last two cases change one thing from a note that exists: the number in one, the series
    // in the other. A missing series is enough for an entry note not to be found, even when its
    // number, species and CNPJ are right.
    const Caso casos[] = {
        {"already referenced", e[0], "Documento já relacionado!"},
        {"the invoice itself", ela,
         "Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela "
         "mesma!"},
        {"cancelled", e[1], "Operação não permitida! Nota Fiscal Cancelada ou Denegada!"},
        {"unknown number",
         {0, QStringLiteral("987654321"), e[0].serie, e[0].especie, e[0].cnpj},
         "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
        {"no series",
         {0, e[0].numero, QString(), e[0].especie, e[0].cnpj},
         "A nota de entrada informada não foi localizada. Por favor, verifique os dados!"},
    };
    const QString antes = Linhas(nota);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case opens a new dialog, because Recusa leaves it at the end. The number's exit
        // handler is not called here, so the note is looked up and refused at saving, with the
        // series and species exactly as the case gives them.
        Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
            Campo(q, "CODIGO_FORNECEDOR", c.nota.cnpj);
            dlg.edt_fornecedor_cliente_neExit();
            Campo(q, "NUMERO_DOCUMENTO", c.nota.numero);
            Campo(q, "SERIE", c.nota.serie);
            Campo(q, "ESPECIE", c.nota.especie);
            Recusa(dlg, QString::fromUtf8(c.mensagem));
        });
        // The one seeded row is still there and nothing was added.
        EXPECT_EQ(Linhas(nota), antes);
    }
}

// Adds manifests and exit notes to the fixture. The tests call Saidas themselves, so one that
// skips it has none of the 9001 to 9003 manifests.
class SaidasTest : public DocumentosTest {
protected:
    // Manifest 9001 and its transshipment manifest 9002, carried by the supplier of demo invoice 4;
    // exit notes 801 to 803 available on them, 804 cancelled; two notes numbered 555 on a third
    // manifest.
    void Saidas() {
        // The carrier is inserted first, then the manifests that name it, then the notes that name
        // the manifests. The carrier takes its id_entidade from the supplier of invoice 4, which
        // is the link between these manifests and the copies of that invoice.
        Roteiro(QStringLiteral(
            "INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, id_entidade) "
            "SELECT 9900, f.razao_social, f.id_entidade FROM xelpa_mat.fornecedor f JOIN "
            "xelpa_mat.nota_entrada n "
            "ON n.codigo_fornecedor = f.codigo_fornecedor WHERE n.sequencial_nota_entrada = 4;"
            "INSERT INTO xelpa_ven.romaneio (sequencial_romaneio, sequencial_romaneio_mestre, "
            "transbordo_carga, "
            "codigo_empresa, sequencial_transportadora) VALUES (9001, NULL, 0, 1, 9900), (9002, 9001, 1, 1, "
            "9900), "
            "(9003, NULL, 0, 1, 9900);"
            "INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, nota_saida, especie, serie, "
            "codigo_empresa, "
            "codigo_cliente, valor_total, situacao, sequencial_romaneio, data_emissao) VALUES "
            "(801, 7001, 'NFE', '1', 1, 301, 100, 'F', 9001, DATE '2026-03-02'),"
            "(802, 7002, 'NFE', '1', 1, 302, 200, 'F', 9001, DATE '2026-03-02'),"
            "(803, 7003, 'NFE', '1', 1, 303, 300, 'F', 9002, DATE '2026-03-03'),"
            "(804, 7004, 'NFE', '1', 1, 301, 400, 'C', 9001, DATE '2026-03-03'),"
            "(805, 555, 'NFE', '1', 1, 301, 10, 'F', 9003, DATE '2026-03-04'),"
            "(806, 555, 'NFE', '2', 1, 302, 20, 'F', 9003, DATE '2026-03-04')"));
    }
};

TEST_F(SaidasTest, AManifestBecomesOneRowPerAvailableExitNoteAndTransshipmentsTakeTheMaster) {
    const int nota = Nota("NS");
    Saidas();
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // Kind NS opens the dialog on the exit note page.
        EXPECT_EQ(dlg.pc_Notas->ActivePage(), dlg.ts_nota_saida);
        // Only the manifest is given, with no note number. Saving expands it into 801 and 802,
        // which are on 9001, and 803, which is on 9002 but is stored under its master 9001. Note
        // 804 is cancelled and stays out.
        Campo(q, "SEQUENCIAL_ROMANEIO", 9001);
        dlg.B_Grava->click();
    });
    // The manifest's own row is gone: only the notes remain.
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/801/9001 S/802/9001 S/803/9001"));
    // Nothing left to add from the same manifest.
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // The three available notes are already on this invoice, so the same manifest now yields
        // none and is refused instead of being stored as an empty row.
        Campo(q, "SEQUENCIAL_ROMANEIO", 9001);
        Recusa(dlg, QStringLiteral("Não existem notas disponíveis para o romaneio informado!"));
    });
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/801/9001 S/802/9001 S/803/9001"));
}

// The rows an importer wrote for documents it did not find stay when an exit-note row is saved.
TEST_F(SaidasTest, SavingAnExitNoteRowKeepsTheImportersRows) {
    const int nota = Nota("NS");
    Saidas();
    // An 'I' row has no related note and no manifest, so Linhas prints it as a bare "I" after the
    // exit notes.
    Linha(nota, QStringLiteral("tipo, modelo, numero_documento"), QStringLiteral("'I', 'NF', '123'"));
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        Campo(q, "SEQUENCIAL_ROMANEIO", 9001);
        dlg.B_Grava->click();
    });
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/801/9001 S/802/9001 S/803/9001 I"));
}

TEST_F(SaidasTest, AnExitNumberSharedByTwoNotesAsksForTheSearch) {
    const int nota = Nota("NS");
    Saidas();
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // Number 555 fits both 805 (series 1) and 806 (series 2), so without a series the dialog
        // can't choose and refuses.
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("555"));
        Recusa(dlg, QStringLiteral(
                        "Existe mais de uma nota de saída cadastrada com os parametros informados. \rPor "
                        "favor, localize a nota desejada pelo botão de pesquisa!"));
    });
    // With its series the number names one note.
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("555"));
        // Series 2 leaves 806 alone. The stored row shows no manifest, although the note is on
        // 9003, because the note was named by number and not through a manifest.
        Campo(q, "SERIE", QStringLiteral("2"));
        dlg.B_Grava->click();
    });
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/806"));
}

// Two freight invoices compete for exit note 801. The one that already references it keeps it,
// whether the other asks by note number or through the manifest.
TEST_F(SaidasTest, AFreightInvoiceMayNotTakeAnExitNoteOfAnotherFreightInvoice) {
    Saidas();
    // The new category needs RELACIONAR_DOCUMENTOS as well as FRETE, because the flag Nota sets is
    // on category 4 and both invoices leave that category below.
    const int categoria = NovaCategoria(4, QStringLiteral("FRETE = 1, RELACIONAR_DOCUMENTOS = 1"));
    const int nota = Nota("NS");
    const int outra = Copia(4);
    // This has to follow Nota and Copia, whose invoices it moves to the freight category. The
    // fixed entry date is the one the refusal prints as 05/03/2026.
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET sequencial_categoria_entrada = %1, "
                       "data_entrada = DATE '2026-03-05' WHERE sequencial_nota_entrada IN (%2, %3)")
            .arg(categoria)
            .arg(nota)
            .arg(outra));
    Linha(outra, QStringLiteral("tipo, nota_saida_relacionada"), QStringLiteral("'S', 801"));
    // Builds the other invoice's label, species-number-series, as the refusal message shows it.
    auto doc =
        xelpa::AbreConsulta(QStringLiteral("SELECT especie || '-' || nota_entrada || '-' || serie FROM "
                                           "xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = :N"),
                            {{QStringLiteral("N"), outra}});
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // Number 7001 is exit note 801, already held by the other freight invoice.
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("7001"));
        Recusa(dlg,
               QStringLiteral("Não é permitido referenciar esta nota de saída neste documento de frete pois "
                              "ela está sendo referenciada no documento ") +
                   doc->Fields(0).AsString() + QStringLiteral(" do dia 05/03/2026!"));
    });
    // The manifest brings only the notes no other freight invoice holds.
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // Through the manifest, 801 is passed over without a message and 802 and 803 are still
        // stored.
        Campo(q, "SEQUENCIAL_ROMANEIO", 9001);
        dlg.B_Grava->click();
    });
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/802/9001 S/803/9001"));
}

TEST_F(SaidasTest, AReferencedExitNoteOpensReadOnly) {
    const int nota = Nota("NS");
    Saidas();
    Linha(nota, QStringLiteral("tipo, nota_saida_relacionada, sequencial_romaneio"),
          QStringLiteral("'S', 801, 9001"));
    NaAba(nota, [&] {
        // The modify button opens the same dialog class as the add button, here on a row that
        // already exists.
        modals.Drive(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), [&](QDialog& d) {
            auto& dlg = static_cast<Dialogo&>(d);
            EXPECT_EQ(dlg.pc_Notas->ActivePage(), dlg.ts_nota_saida);
            // The save, new and lookup controls are all disabled, so the row can be looked at but
            // not pointed to another note or manifest.
            for (QWidget* w : std::initializer_list<QWidget*>{dlg.B_Grava, dlg.B_Novo, dlg.edt_romaneio_ns,
                                                              dlg.edt_numero_nota_ns, dlg.b_romaneio_ns,
                                                              dlg.b_numero_nota_ns})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            // Nothing was changed, so no save question is registered before leaving.
            dlg.B_Sair->click();
        });
        editor->B_modificaRef->click();
    });
    EXPECT_EQ(Linhas(nota), QStringLiteral("S/801/9001"));
}

TEST_F(DocumentosTest, ACattleReceptionOfEverySupplierReadsAll) {
    const int nota = Nota("RG");
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        EXPECT_EQ(dlg.pc_Notas->ActivePage(), dlg.TabNFP);
        struct Caso {
            const char* codigo;
            const char* gravado;
            const char* descricao;
        };
        // A null description marks the case whose expected text is read from the supplier table.
        for (const Caso& c :
             {Caso{"", "0", "<Todos>"}, Caso{"0", "0", "<Todos>"}, Caso{"104", "104", nullptr}}) {
            Campo(q, "CODIGO_FORNECEDOR", QString::fromLatin1(c.codigo));
            // The exit handler turns the typed code into the final code and description, so it
            // must run before either field is checked.
            dlg.edtfornExit();
            EXPECT_EQ(q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsString(),
                      QLatin1String(c.gravado));
            const QString esperada =
                c.descricao ? QString::fromUtf8(c.descricao)
                            : Scalar(QStringLiteral("SELECT razao_social FROM xelpa_mat.fornecedor WHERE "
                                                    "codigo_fornecedor = 104"));
            EXPECT_EQ(q.FieldByName(QStringLiteral("DESCRICAO_FORNECEDOR")).AsString(), esperada) << c.codigo;
        }
        // The row was edited but is not to be saved, so the question on leaving is answered no and
        // no row remains.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        dlg.B_Sair->click();
    });
    EXPECT_EQ(Linhas(nota), QString());
}

// A CT-e row names a CT-e the tab may reference: none typed, or an id that matches none, is refused
// and nothing is stored.
TEST_F(DocumentosTest, ACteRowNeedsItsCte) {
    const int nota = Nota("CT");
    // An invalid QVariant stands for a CT-e that was not typed, which has its own message,
    // different from that of an id matching nothing.
    const std::pair<QVariant, const char*> casos[] = {
        {QVariant(), "Operação não permitida! CTe não informado!"},
        {QVariant(987654321), "Operação não permitida! CTe não encontrado!"},
    };
    for (const auto& [id, mensagem] : casos) {
        SCOPED_TRACE(mensagem);
        Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
            EXPECT_EQ(dlg.pc_Notas->ActivePage(), dlg.TabCTe);
            // With no id the field is left untouched and its exit handler is not run. In both
            // cases the refusal is expected at saving, through Recusa.
            if (id.isValid()) {
                Campo(q, "ID_CTE", id);
                dlg.edtNumeroCTeExit();
            }
            Recusa(dlg, QString::fromUtf8(mensagem));
        });
        EXPECT_EQ(Linhas(nota), QString());
    }
}

// While the invoice has no documents the kind can be changed, and moving away from NE clears the
// manual share flag and hides its box. Once a row exists, both the kind and the box are disabled.
TEST_F(DocumentosTest, TheKindLocksOnceDocumentsExistAndOnlyEntryNotesTakeManualShares) {
    const int nota = Nota("NE", "rateio_manual = 1");
    NaAba(nota, [&] {
        db::DataSet& cab = *editor->MainTable;
        EXPECT_TRUE(editor->dbcomboTipo->isEnabled());
        EXPECT_FALSE(editor->checkRateioManual->isHidden());
        // A field can be set only while the dataset is in an editing state, and calling Edit is
        // needed just when it is still browsing.
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
        cab.FieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS")).SetValue(QStringLiteral("NS"));
        // Setting the field does not close the combo box, so the handler that reacts to a new kind
        // is called by hand.
        editor->dbcomboTipoCloseUp();
        EXPECT_EQ(cab.FieldByName(QStringLiteral("RATEIO_MANUAL")).AsInteger(), 0);
        // isHidden tells whether the box itself was hidden, whatever the state of the widgets
        // around it.
        EXPECT_TRUE(editor->checkRateioManual->isHidden());
        // The answer no drops the change to NS, so the next opening finds the invoice still as NE
        // with manual shares.
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
    });
    Linha(nota, QStringLiteral("tipo, valor_rateio"), QStringLiteral("'E', 10"));
    NaAba(nota, [&] {
        // Rereads the document rows, after which the enabled state of the controls must reflect
        // the row added in between.
        editor->reabreDocumentos();
        EXPECT_FALSE(editor->dbcomboTipo->isEnabled());
        EXPECT_FALSE(editor->checkRateioManual->isEnabled());
    });
}

TEST_F(DocumentosTest, AnImportInconsistencyIsNotModifiedAndDeletingAsksFirst) {
    const int nota = Nota();
    Linha(nota, QStringLiteral("tipo, modelo, numero_documento"), QStringLiteral("'I', 'NF', '123'"));
    NaAba(nota, [&] {
        db::DataSet& cab = *editor->MainTable;
        if (cab.State() == db::DataSetState::Browse)
            cab.Edit();
        // A failed assertion inside the lambda leaves only the lambda. NaAba still clicks the exit
        // button afterwards.
        ASSERT_EQ(editor->q_DocumentosRelacionados->FieldByName(QStringLiteral("TIPO_DOCUMENTO")).AsString(),
                  QStringLiteral("Inconsistência"));
        // A warning and no dialog.
        dialogs.Expect(
            QStringLiteral("Operação Não Permitida! Não é possível alterar este registro pois não foi "
                           "encontrado no sistema após a importação!Por favor, exclua e lance-o "
                           "novamente!"));
        // No driver is registered for the row dialog, because the warning is expected in its
        // place.
        editor->B_modificaRef->click();
        // The first answer is no and the row must survive. The second is yes and it must be gone,
        // which shows that the answer decides and not the click.
        dialogs.Expect(QStringLiteral("Confirma exclusão do registro?"), ui::mrNo);
        editor->b_delDocumentosRelacionados->click();
        EXPECT_EQ(Linhas(nota), QStringLiteral("I"));
        dialogs.Expect(QStringLiteral("Confirma exclusão do registro?"), ui::mrYes);
        editor->b_delDocumentosRelacionados->click();
        EXPECT_EQ(Linhas(nota), QString());
        // With the last row deleted the kind can be chosen again, the reverse of the lock set by
        // the first row.
        EXPECT_TRUE(editor->dbcomboTipo->isEnabled());
    });
}

// Adds a producer with a rural property. The values read in SetUp are the ones the tests type into
// the dialog and expect back in rows and messages.
class ProdutorTest : public DocumentosTest {
protected:
    // Supplier 104 is a producer (entity type 5) with one property.
    void SetUp() override {
        DocumentosTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it is
        // checked here before any more SQL runs.
        if (HasFatalFailure() || IsSkipped())
            return;
        Sql(QStringLiteral(
            "INSERT INTO xelpa_ven.relacionamento_entidade (id_entidade, codigo_tipo_entidade) "
            "SELECT id_entidade, 5 FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 104"));
        auto p = xelpa::AbreConsulta(
            QStringLiteral("SELECT e.codigo_entidade, p.id_propriedade_rural, xelpa.so_numero(e.cpf_cnpj) "
                           "FROM xelpa_mat.fornecedor f "
                           "JOIN xelpa_ven.entidade e ON e.id_entidade = f.id_entidade JOIN "
                           "xelpa_pec.propriedade_rural p ON "
                           "p.id_entidade = e.id_entidade WHERE f.codigo_fornecedor = 104"));
        // The entity code and property id stay as QVariant, so they can go straight into a field
        // through Campo whatever their database type.
        produtor = p->Fields(0).Value();
        propriedade = p->Fields(1).Value();
        // The entity's tax id after so_numero, in the form the refusal message is expected to
        // print it.
        documento = p->Fields(2).AsString();
    }
    QVariant produtor, propriedade;
    QString documento;
};

TEST_F(ProdutorTest, ANewProducerNoteFollowsItsModelAndItsKeyMustCarryTheProducersNumber) {
    const int nota = Nota("NP");
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // A new producer row starts as model 4, species NFP, dated today, with the access key
        // disabled.
        EXPECT_EQ(dlg.pc_Notas->ActivePage(), dlg.TabNP);
        EXPECT_EQ(q.FieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).AsInteger(), 4);
        EXPECT_EQ(q.FieldByName(QStringLiteral("ESPECIE")).AsString(), QStringLiteral("NFP"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime().date(), QDate::currentDate());
        EXPECT_FALSE(dlg.DBEdit10ChaveAcesso->isEnabled());
        struct Modelo {
            int modelo;
            const char* especie;
            bool chave;
        };
        // The species follows the model, and the access key is open for model 5 alone among those
        // tried. Model 5 comes last on purpose of order: the row must stay on it for the key typed
        // further down.
        for (const Modelo m : {Modelo{7, "GTA", false}, Modelo{6, "NF", false}, Modelo{5, "NFe", true}}) {
            Campo(q, "NP_MODELO_DOCUMENTO_FISCAL", m.modelo);
            dlg.DBLookupComboBox1Exit();
            EXPECT_EQ(q.FieldByName(QStringLiteral("ESPECIE")).AsString(), QLatin1String(m.especie))
                << m.modelo;
            EXPECT_EQ(dlg.DBEdit10ChaveAcesso->isEnabled(), m.chave) << m.modelo;
        }
        // The producer brings its first property.
        Campo(q, "CODIGO_ENTIDADE", produtor);
        // Leaving the producer field fills in the property, which is not typed anywhere in this
        // test.
        dlg.DBEdit2Exit();
        EXPECT_EQ(q.FieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).Value().toString(),
                  propriedade.toString());
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("4321"));
        Campo(q, "SERIE", QStringLiteral("1"));
        const QString outro = QStringLiteral("99888777000166");
        // The key has 6 + 14 + 24 = 44 digits, with the issuer's CNPJ at positions 7 to 20. The
        // rest agrees with the typed series 1 and number 4321 (001 and 000004321), so the CNPJ is
        // what differs from the producer's.
        Campo(q, "CHAVE_ACESSO",
              QStringLiteral("412603") + outro + QStringLiteral("550010000043211000043210"));
        Recusa(dlg,
               QStringLiteral("O CNPJ ") + outro +
                   QStringLiteral(
                       " informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou "
                       "Entidade ") +
                   documento + QStringLiteral(" !"));
    });
    EXPECT_EQ(Linhas(nota), QString());
    // A paper producer note is stored with its typed data.
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // This new dialog keeps the initial model 4, whose access key is disabled, so the note is
        // saved without one.
        Campo(q, "CODIGO_ENTIDADE", produtor);
        dlg.DBEdit2Exit();
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("4321"));
        Campo(q, "SERIE", QStringLiteral("1"));
        dlg.B_Grava->click();
    });
    // The typed number, series and species end up in the np_ columns, which Linhas does not read,
    // hence a query of its own.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('/', tipo, np_modelo_documento_fiscal, np_especie, "
                                    "np_numero_nota_fiscal_produtor, np_serie, np_id_propriedade_rural) FROM "
                                    "xelpa_mat.nota_entrada_documentos WHERE sequencial_nota_entrada = %1")
                         .arg(nota)),
              QStringLiteral("P/4/NFP/4321/1/%1").arg(propriedade.toString()));
}

// The entity's tax id is compared and shown as every tax id is: a lettered CNPJ keeps its letters.
TEST_F(ProdutorTest, AProducersLetteredCnpjIsComparedWithItsLetters) {
    // The property gets its own CNPJ and no id_pecuarista, so the refusal quotes the property's
    // number. `documento`, read earlier from the entity, does not apply in this test.
    Sql(QStringLiteral("UPDATE xelpa_pec.propriedade_rural SET id_pecuarista = NULL, cnpj_propriedade = "
                       "'12.ABC.345/01DE-35' WHERE id_propriedade_rural = %1")
            .arg(propriedade.toString()));
    const int nota = Nota("NP");
    Adiciona(nota, [&](Dialogo& dlg, db::DataSet& q) {
        // Model 5 is set and its exit handler run first, so that the access key is in use for this
        // row.
        Campo(q, "NP_MODELO_DOCUMENTO_FISCAL", 5);
        dlg.DBLookupComboBox1Exit();
        Campo(q, "CODIGO_ENTIDADE", produtor);
        dlg.DBEdit2Exit();
        Campo(q, "NUMERO_DOCUMENTO", QStringLiteral("4321"));
        Campo(q, "SERIE", QStringLiteral("1"));
        const QString outro = QStringLiteral("99888777000166");
        Campo(q, "CHAVE_ACESSO",
              QStringLiteral("412603") + outro + QStringLiteral("550010000043211000043210"));
        // The punctuation is removed and the letters stay: 12.ABC.345/01DE-35 is shown as
        // 12ABC34501DE35, still 14 characters.
        Recusa(dlg, QStringLiteral("O CNPJ ") + outro +
                        QStringLiteral(" informado na chave de acesso diverge do CNPJ cadastrado na Propriedade "
                                       "rural ou Entidade 12ABC34501DE35 !"));
    });
    EXPECT_EQ(Linhas(nota), QString());
}

// Saves one picture of the tab with a row in it and one of the row dialog. It calls Altera
// directly, since NaAba does not hand the form to its action and the form is needed here for
// sizing and saving.
TEST_F(DocumentosTest, PicturesOfTheTabAndTheRowDialog) {
    const int nota = Nota();
    const auto e = Entradas(nota, 1);
    ASSERT_EQ(e.size(), 1u);
    Linha(nota, QStringLiteral("tipo, nota_entrada_relacionada"), QStringLiteral("'E', %1").arg(e[0].chave));
    Altera(nota, [&](QDialog& f) {
        // The window is taken out of any maximized state before resizing, so the picture has a
        // fixed size.
        f.showNormal();
        f.resize(1500, 950);
        editor->PageControl1->SetActivePage(editor->tsDocumentosRelacionados);
        // Checks that the grid holds the seeded row, so the picture does not show an empty tab.
        EXPECT_EQ(editor->grd_DocRelacionados->DataSet()->RecordCount(), 1);
        EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("inbound_invoice"),
                                             QStringLiteral("editor_documentos.png")));
        // The second picture has to be taken inside the driver, while the modal dialog is open.
        modals.Drive(QStringLiteral("F_Nota_entrada_Detalhe_Documento_Referenciados_Novo"), [&](QDialog& d) {
            d.show();
            EXPECT_TRUE(testsupport::SavePicture(d, QStringLiteral("inbound_invoice"),
                                                 QStringLiteral("documento_referenciado.png")));
            static_cast<Dialogo&>(d).B_Sair->click();
        });
        editor->B_modificaRef->click();
        editor->B_Sair->click();
    });
}

} // namespace
} // namespace itens

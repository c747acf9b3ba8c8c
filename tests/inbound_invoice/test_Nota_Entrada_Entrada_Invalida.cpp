// Bad input in the invoice editor is never saved and never taken for a success: a refused field
// stops "Gravar" with the focus on it and a corrected value saves; one "Gravar" asks a question and
// shows a refusal once; the number is a positive integer; the total is never negative and equals
// its parts as their columns store them; typing errors come in Portuguese; implausible dates are
// asked about before the save's transaction opens.
#include "support/DemoFixture.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/DBEdit.h"
#include "support/FormDriver.h"
#include "support/RowPicture.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace xelpa;
using testsupport::Digita;

namespace {

const QString kDadosAlterados = QStringLiteral("Dados alterados. Deseja gravar o registro?");
const QString kTotalNegativo = QStringLiteral(
    "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos "
    "Produtos ou dos Serviços ou se o valor do desconto não está deixando o total da nota com valor "
    "Negativo!");
const QString kEspecie = QStringLiteral(
    "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres "
    "em maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?");

class EntradaInvalidaTest : public registro::EditorDemoTest {
protected:
    // Shows the editor on the invoice, the active window; `driver` works on it while it is open.
    void Altera(int nota, const ui::ScriptedModals::Driver& driver) {
        EditorDemoTest::Altera(nota, [&](QDialog& f) {
            testsupport::MostraAtiva(f);
            driver(f);
        });
    }

    // A column (or an expression over the row) of the invoice, as text.
    QString Coluna(int nota, const QString& coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %2")
                .arg(coluna)
                .arg(nota));
    }
    QString Coluna(int nota, const char* coluna) { return Coluna(nota, QString::fromUtf8(coluna)); }

    db::Field& Campo(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QLatin1String(nome)); }

    // Leaves the editor, discarding what the user typed.
    void Descarta() {
        dialogs.Expect(kDadosAlterados, ui::mrNo);
        editor->B_Sair->click();
    }

    // The focus after the event loop ran (a refused edit takes it back on a timer).
    QWidget* Foco() {
        QApplication::processEvents();
        return editor->focusWidget();
    }

    // A services-only invoice: 980.10 of services and nothing else.
    int NotaDeServicos() {
        const int nota = NovaNota(8, QStringLiteral("A"));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET total_produtos = 0, valor_servico = 980.10, "
                           "descontos = 0, frete = 0, despesas_acessorias = 0, valor_ipi = 0, "
                           "substituicao_icms = 0, valor_total = 980.10 WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        return nota;
    }
};

// --- a refused field stops the save

TEST_F(EntradaInvalidaTest, ATypingErrorStopsTheSaveInPortugueseAndACorrectedValueSaves) {
    const int nota = NotaDeServicos();
    Altera(nota, [&](QDialog& f) {
        Digita(*editor, QStringLiteral("DBEdit29"), QStringLiteral("abc"));
        dialogs.Expect(QStringLiteral("'abc' não é um valor válido para o campo Valor Serviço."));
        editor->B_Grava->click();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(f.isVisible()) << "the save went on";
        EXPECT_EQ(Foco()->objectName(), QStringLiteral("DBEdit29"));
        EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
        // Corrected, it saves (and the save closes the invoice).
        Digita(*editor, QStringLiteral("DBEdit29"), QStringLiteral("1000"));
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Coluna(nota, "valor_servico"), QStringLiteral("1000.00"));
    EXPECT_EQ(Coluna(nota, "valor_total"), QStringLiteral("1000.00"));
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
}

TEST_F(EntradaInvalidaTest, AnExitRuleRefusingAsTheSaveMovesTheFocusStopsTheSave) {
    // Without items the series can be changed; model 01 formats it through the database, which
    // refuses a series that is no number.
    const int nota = NovaNota(8, QStringLiteral("A"), false);
    Sql(QStringLiteral(
            "UPDATE xelpa_mat.nota_entrada SET serie = '1', id_modelo_documento_efd = "
            "(SELECT id_modelo_documento_efd FROM xelpa_fis.modelo_documento_efd WHERE codigo = '01') "
            "WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Altera(nota, [&](QDialog& f) {
        Digita(*editor, QStringLiteral("DBEdit3"), QStringLiteral("ABCD"));
        dialogs.ExpectAny();
        editor->B_Grava->click();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(f.isVisible()) << "the save went on";
        EXPECT_EQ(Foco()->objectName(), QStringLiteral("DBEdit3"));
        EXPECT_EQ(Coluna(nota, "serie"), QStringLiteral("1"));
        EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
        Digita(*editor, QStringLiteral("DBEdit3"), QStringLiteral("7"));
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Coluna(nota, "serie"), QStringLiteral("007"));
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
}

TEST_F(EntradaInvalidaTest, ACompanyRefusedOnANewInvoiceLeavesItToSaveOnceCorrected) {
    struct Caso {
        const char* usuario; // empty: the test's own session, every company permitted
        const char* empresa;
    };
    // A company that does not exist; one the demo user may not use.
    for (const Caso c : {Caso{"", "99"}, Caso{"XELPA_DEMO", "4"}}) {
        SCOPED_TRACE(c.empresa);
        if (*c.usuario) {
            Sessao(1, QString::fromUtf8(c.usuario));
            Reabre();
        }
        Posiciona(*lista, 1);
        lista->Combo_Empresa->SetKeyValue(1);
        int chave = 0;
        const int numero = 99000 + QByteArray(c.empresa).toInt();
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& f) {
            testsupport::MostraAtiva(f);
            chave = Campo("SEQUENCIAL_NOTA_ENTRADA").AsInteger();
            // A services invoice on paper, typed but for the company; the category's exit moves on
            // to the party.
            Campo("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsInteger(8);
            editor->DBEdit5->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            registro::PreencheNotaDeServicos(*lista->Q_Nota_Entrada, numero);
            Digita(*editor, QStringLiteral("DBEdit1"), QStringLiteral("114"));
            // Refused as the save moves the focus, nothing saved; a second "Gravar" without
            // correcting refuses again, the same way.
            Digita(*editor, QStringLiteral("DBEdit5"), QString::fromUtf8(c.empresa));
            ASSERT_EQ(Foco(), static_cast<QWidget*>(editor->DBEdit5));
            for (int vez = 0; vez < 2; ++vez) {
                dialogs.Expect(QStringLiteral("Empresa não permitida ou não cadastrada!"));
                editor->B_Grava->click();
                EXPECT_EQ(dialogs.Pending(), 0);
                EXPECT_TRUE(f.isVisible()) << "the save went on";
                EXPECT_EQ(Foco(), static_cast<QWidget*>(editor->DBEdit5));
            }
            // Put into the record without its edit (pasted by code, as an importer does): the save's
            // rules refuse it the same way, where the row policy would have answered in English or a
            // session seeing every company would have stored it.
            Digita(*editor, QStringLiteral("DBEdit5"), QStringLiteral("2"));
            editor->DBEdit3->setFocus(Qt::OtherFocusReason);
            Campo("CODIGO_EMPRESA").SetAsString(QString::fromUtf8(c.empresa));
            dialogs.Expect(QStringLiteral("Empresa não permitida ou não cadastrada!"));
            editor->B_Grava->click();
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Foco(), static_cast<QWidget*>(editor->DBEdit5));
            EXPECT_EQ(Coluna(chave, "count(*)"), QStringLiteral("0"));
            // Corrected, it saves and the editor closes.
            Digita(*editor, QStringLiteral("DBEdit5"), QStringLiteral("2"));
            editor->B_Grava->click();
            EXPECT_FALSE(f.isVisible());
        });
        lista->B_NovoClick();
        ASSERT_GT(chave, 0);
        EXPECT_EQ(Coluna(chave, "codigo_empresa || ' ' || codigo_fornecedor || ' ' || nota_entrada || ' ' || "
                                "valor_total"),
                  QStringLiteral("2 114 %1 980.10").arg(numero));
    }
}

// --- one save, one pass of the rules

TEST_F(EntradaInvalidaTest, OneSaveAsksAQuestionOnceAndShowsARefusalOnce) {
    // Another invoice that differs only in the case of the species: the question, answered Yes.
    const int nota = NovaNota(8, QStringLiteral("A"));
    const int outra = NovaNota(8, QStringLiteral("A"));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET nota_entrada = %1, especie = lower(especie) "
                       "WHERE sequencial_nota_entrada = %2")
            .arg(Coluna(nota, "nota_entrada"))
            .arg(outra));
    Altera(nota, [&](QDialog& f) {
        Campo("OBSERVACOES").SetAsString(QStringLiteral("conferida"));
        dialogs.Expect(kEspecie, ui::mrYes);
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("F"));
    EXPECT_EQ(Coluna(nota, "observacoes"), QStringLiteral("conferida"));

    // A refusal, shown once; nothing is saved.
    const int negativa = NotaDeServicos();
    Altera(negativa, [&](QDialog& f) {
        Campo("OBSERVACOES").SetAsString(QStringLiteral("negativa"));
        Campo("VALOR_TOTAL").SetAsBCD(core::Decimal(-1));
        dialogs.Expect(kTotalNegativo);
        editor->B_Grava->click();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(f.isVisible());
        Descarta();
    });
    EXPECT_EQ(Coluna(negativa, "situacao"), QStringLiteral("A"));
    EXPECT_EQ(Coluna(negativa, "coalesce(observacoes, '-')"), QStringLiteral("-"));
}

// --- a refused save: shown once undone, and leaving asks

TEST_F(EntradaInvalidaTest, ARefusedSaveIsShownOnceUndoneAndLeavingAsksToSave) {
    struct Caso {
        const char* nome;
        std::function<void()> recusa; // makes the save refuse
        QString mensagem;
        const char* foco; // the control the refusal leaves focused; null: any
    };
    const Caso casos[] = {
        {"total negativo", [&] { Digita(*editor, QStringLiteral("DBEdit8"), QStringLiteral("5000")); },
         kTotalNegativo, nullptr},
        {"sem modelo", [&] { Campo("CODIGO_MODELO_DOCUMENTO").Clear(); },
         QStringLiteral("É necessário informar o Modelo do Documento na Aba Dados! "),
         "DBEdtModeloDocumento"},
        {"erro de digitação", [&] { Digita(*editor, QStringLiteral("DBEdit29"), QStringLiteral("abc")); },
         QStringLiteral("'abc' não é um valor válido para o campo Valor Serviço."), "DBEdit29"},
        {"servidor",
         [&] {
             Sql("CREATE FUNCTION pg_temp.recusa() RETURNS trigger LANGUAGE plpgsql AS "
                 "$$BEGIN RAISE EXCEPTION 'gravação recusada pelo servidor'; END$$");
             Sql("CREATE TRIGGER recusa BEFORE UPDATE ON xelpa_mat.nota_entrada FOR EACH ROW "
                 "EXECUTE FUNCTION pg_temp.recusa()");
         },
         QStringLiteral("gravação recusada pelo servidor"), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = NotaDeServicos();
        const testsupport::RowPicture antes(registro::TabelasDaGravacao());
        db::Connection& conexao = *lista->Q_Nota_Entrada->Database();
        Altera(nota, [&](QDialog& f) {
            auto* memo = editor->findChild<QWidget*>(QStringLiteral("DBMemo1"));
            ASSERT_TRUE(memo);
            memo->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(memo, QStringLiteral("conferida"));
            c.recusa();
            // Shown with nothing held: the save was undone before the message.
            dialogs.Expect(c.mensagem, [&](const ui::Message&) {
                EXPECT_EQ(db::UnitOfWork::Current(conexao), nullptr);
                EXPECT_FALSE(conexao.InTransaction());
                return ui::mrOk;
            });
            editor->B_Grava->click();
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_TRUE(f.isVisible()) << "the save went on";
            if (c.foco) {
                EXPECT_EQ(Foco()->objectName(), QLatin1String(c.foco));
            }
            EXPECT_EQ(Campo("OBSERVACOES").AsString(), QStringLiteral("conferida"));
            // The typed values are still there, so leaving asks; No discards them.
            Descarta();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(antes.Unchanged());
        Sql("DROP TRIGGER IF EXISTS recusa ON xelpa_mat.nota_entrada");
    }
}

TEST_F(EntradaInvalidaTest, AValueTypedAndNotYetLeftCountsAsAChangeOnLeaving) {
    struct Caso {
        const char* digitado;
        bool gravaAntes; // "Gravar" first, which refuses the value and leaves it typed
        int resposta;    // to "Dados alterados"
        const char* gravado;
    };
    // A tool-bar button takes no focus: the edit still holds what was typed when "Sair" is clicked.
    const Caso casos[] = {
        {"1000", false, ui::mrYes, "1000.00"},
        {"1000", false, ui::mrNo, "980.10"},
        {"abc", true, ui::mrNo, "980.10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.digitado << " " << c.resposta);
        const int nota = NotaDeServicos();
        Altera(nota, [&](QDialog& f) {
            Digita(*editor, QStringLiteral("DBEdit29"), QString::fromUtf8(c.digitado));
            if (c.gravaAntes) {
                dialogs.Expect(QStringLiteral("'abc' não é um valor válido para o campo Valor Serviço."));
                editor->B_Grava->click();
                ASSERT_EQ(Foco()->objectName(), QStringLiteral("DBEdit29"));
            }
            dialogs.Expect(kDadosAlterados, c.resposta);
            editor->B_Sair->click();
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(Coluna(nota, "valor_servico"), QString::fromUtf8(c.gravado));
    }
}

// --- the number

TEST_F(EntradaInvalidaTest, TheNumberIsAPositiveInteger) {
    struct Caso {
        const char* digitado;
        const char* mensagem; // empty: taken
    };
    const Caso casos[] = {
        {"123,7", "O campo Número não aceita casas decimais! Por favor, verifique!"},
        {"-5", "O campo Número não aceita valor negativo! Por favor, verifique!"},
        {"abc", "'abc' não é um valor válido para o campo Número."},
        {"124", ""},
    };
    // Typed into the editor of a new invoice: refused as the focus leaves, the text kept to correct.
    Posiciona(*lista, 1);
    modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog& f) {
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        // Leaving the category first: its exit moves on to the party.
        editor->DBEdit4->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        editor->DBEdit4->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(Foco(), static_cast<QWidget*>(editor->DBEdit4));
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            Digita(*editor, QStringLiteral("DBEdit4"), QString::fromUtf8(c.digitado));
            if (*c.mensagem)
                dialogs.Expect(QString::fromUtf8(c.mensagem));
            editor->DBEdit3->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(dialogs.Pending(), 0);
            if (*c.mensagem) {
                EXPECT_TRUE(Campo("NOTA_ENTRADA").IsNull());
                EXPECT_EQ(Foco(), static_cast<QWidget*>(editor->DBEdit4));
            }
        }
        EXPECT_EQ(Campo("NOTA_ENTRADA").AsString(), QStringLiteral("124"));
        Descarta();
    });
    editor->NovoRegistro(*lista->Q_Nota_Entrada);

    // Set by code on the header record, as an importer does.
    Posiciona(*lista, NovaNota(8, QStringLiteral("A")));
    lista->Q_Nota_Entrada->Edit();
    const QString antes = Campo("NOTA_ENTRADA").AsString();
    for (const char* valor : {"123.7", "-5"}) {
        SCOPED_TRACE(valor);
        EXPECT_THROW(Campo("NOTA_ENTRADA").SetAsBCD(core::Decimal::FromString(valor)), core::Exception);
        EXPECT_EQ(Campo("NOTA_ENTRADA").AsString(), antes);
    }
    lista->Q_Nota_Entrada->Cancel();
}

// A series longer than its column (three characters), set on a paper invoice (model 01) as an
// importer or a screen sets it, is refused in words: the database's own text never reaches the
// clerk, and the series keeps its value.
TEST_F(EntradaInvalidaTest, TheSeriesFitsItsColumn) {
    Posiciona(*lista, NotaDeServicos());
    lista->Q_Nota_Entrada->Edit();
    const QString antes = Campo("SERIE").AsString();
    try {
        Campo("SERIE").SetAsString(QStringLiteral("ABCD"));
        ADD_FAILURE() << "a series of four characters was taken";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("O campo Série aceita no máximo 3 caracteres! Por favor, verifique!"));
    }
    EXPECT_EQ(Campo("SERIE").AsString(), antes);
    Campo("SERIE").SetAsString(QStringLiteral("ABC"));
    EXPECT_EQ(Campo("SERIE").AsString(), QStringLiteral("ABC"));
    lista->Q_Nota_Entrada->Cancel();
}

// --- totals

TEST_F(EntradaInvalidaTest, ATotalThatIsNegativeOrDiffersFromItsPartsIsRefused) {
    const int nota = NotaDeServicos();
    Altera(nota, [&](QDialog& f) {
        // A part changed without the total.
        Campo("FRETE").SetAsBCD(core::Decimal(5));
        dialogs.Expect(
            QStringLiteral("O valor total da Nota (980,10) está diferente da soma dos seus valores "
                           "(985,10)! Por favor, verifique os valores de Produtos, Serviços, "
                           "Frete, Despesas Acessórias, IPI, Substituição ICMS e Descontos!"));
        editor->B_Grava->click();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(f.isVisible());
        Campo("FRETE").SetAsBCD(core::Decimal());
        // A discount above a services-only total (the products total is 0).
        Digita(*editor, QStringLiteral("DBEdit8"), QStringLiteral("5000"));
        dialogs.Expect(kTotalNegativo);
        editor->B_Grava->click();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Campo("DESCONTOS").AsBCD(), core::Decimal(5000)) << "the screen keeps what was typed";
        lista->Q_Nota_Entrada->Cancel();
        editor->B_Sair->click();
    });
    EXPECT_EQ(Coluna(nota, "descontos || ' ' || frete || ' ' || situacao"), QStringLiteral("0.00 0.00 A"));
}

TEST_F(EntradaInvalidaTest, MoneyIsRoundedToCentsAsTypedAndTheTotalEqualsTheStoredParts) {
    const int nota = NotaDeServicos();
    Altera(nota, [&](QDialog& f) {
        // Three parts typed with half a cent: each part is what its column stores, and the total the
        // editor computes is their sum, so the save does not refuse its own figure.
        Digita(*editor, QStringLiteral("DBEdit29"), QStringLiteral("100,005"));
        Digita(*editor, QStringLiteral("DBEdit6"), QStringLiteral("0,005"));
        Digita(*editor, QStringLiteral("DBEdit27"), QStringLiteral("0,005"));
        editor->B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Coluna(nota, "valor_servico"), QStringLiteral("100.01"));
    EXPECT_EQ(Coluna(nota, "frete"), QStringLiteral("0.01"));
    EXPECT_EQ(Coluna(nota, "valor_ipi"), QStringLiteral("0.01"));
    EXPECT_EQ(Coluna(nota, "valor_total"), QStringLiteral("100.03"));
    EXPECT_EQ(Coluna(nota, "(valor_total = total_produtos + valor_servico + frete + despesas_acessorias + "
                           "valor_ipi + substituicao_icms - descontos)::text"),
              QStringLiteral("true"));
}

// --- dates

TEST_F(EntradaInvalidaTest, ImplausibleDatesAreAskedBeforeTheSavesTransaction) {
    struct Caso {
        const char* campo;
        QDate data;
        const char* pergunta;
    };
    const QDate hoje = QDate::currentDate();
    const Caso casos[] = {
        {"DATA_EMISSAO", QDate(1, 1, 1),
         "Atenção! A Data Emissão da Nota (01/01/0001) está fora do período esperado. Deseja continuar?"},
        {"DATA_ENTRADA", QDate(9999, 12, 31),
         "Atenção! A Data Entrada da Nota (31/12/9999) está fora do período esperado. Deseja continuar?"},
        {"DATA_EMISSAO", hoje.addDays(1), nullptr},
    };
    // By "Gravar", then by leaving with "Dados alterados" answered Yes, which saves the same way.
    for (int i = 0; i < 2 * int(std::size(casos)); ++i) {
        const bool sair = i >= int(std::size(casos));
        const Caso& c = casos[i % std::size(casos)];
        SCOPED_TRACE(testing::Message() << c.campo << (sair ? " leaving" : " saving"));
        const int nota = NovaNota(8, QStringLiteral("A"));
        Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET data_emissao = current_date, data_entrada = "
                           "current_date WHERE sequencial_nota_entrada = %1")
                .arg(nota));
        const QString pergunta =
            c.pergunta
                ? QString::fromUtf8(c.pergunta)
                : QStringLiteral("Atenção! A Data Emissão da Nota (%1) está maior que a Data Entrada (%2). "
                                 "Deseja continuar?")
                      .arg(hoje.addDays(1).toString(QStringLiteral("dd/MM/yyyy")),
                           hoje.toString(QStringLiteral("dd/MM/yyyy")));
        // No transaction holds locks while the user answers.
        auto semTransacao = [&](int resposta) {
            return [this, resposta](const ui::Message&) {
                EXPECT_EQ(db::UnitOfWork::Current(*lista->Q_Nota_Entrada->Database()), nullptr);
                EXPECT_FALSE(lista->Q_Nota_Entrada->Database()->InTransaction());
                return resposta;
            };
        };
        auto grava = [&](int resposta) {
            if (sair)
                dialogs.Expect(kDadosAlterados, ui::mrYes);
            dialogs.Expect(pergunta, semTransacao(resposta));
            (sair ? editor->B_Sair : editor->B_Grava)->click();
        };
        const QString gravada = QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(QLatin1String(c.campo));
        Altera(nota, [&](QDialog& f) {
            Campo(c.campo).SetAsDate(c.data);
            grava(ui::mrNo);
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(Coluna(nota, "situacao"), QStringLiteral("A"));
            EXPECT_NE(Coluna(nota, gravada), c.data.toString(QStringLiteral("dd/MM/yyyy")));
            grava(ui::mrYes);
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(Coluna(nota, gravada), c.data.toString(QStringLiteral("dd/MM/yyyy")));
    }
}

} // namespace

// The payable editor on the demo installation, driven through its form as a clerk does: the net
// value (against figures worked out by hand, and the same as the stored payable's), the exits of
// the header and of the values, the close question, the save as one unit of work, the origin's
// unlinking of the invoices and the coupling with the invoice editor.
#include "payables/PortaEditorNota.h"
#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/U_Titulo_Pagar.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/PageControl.h"
#include "support/DemoFixture.h"
#include "support/FormDriver.h"
#include "support/RowPicture.h"
#include "support/TestOutput.h"

#include "framework/U_XELPA_Banco.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using core::Decimal;
using payables::AbaTituloPagar;
using payables::TF_Titulo_Pagar;
using payables::TF_Titulo_Pagar_Detalhe;

// A tab whose save runs a statement: the editor's save must take it into its unit of work.
class AbaQueGrava : public AbaTituloPagar {
public:
    AbaQueGrava(payables::ContextoEditorTitulo& c, QString sql)
        : AbaTituloPagar(c)
        , m_sql(std::move(sql)) {}
    void Abre() override { ++abertas; }
    void Grava() override { xelpa::ExecutaSql(m_sql); }
    void Cancela() override { ++canceladas; }
    int abertas = 0;
    int canceladas = 0;

private:
    QString m_sql;
};

class TituloPagarDetalheTest : public registro::DemoTest {
protected:
    void TearDown() override {
        editor = nullptr;
        lista.reset();
        payables::DefinePortaEditorNota({});
        DemoTest::TearDown();
    }

    void ComoUsuario() {
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        lista = std::make_unique<TF_Titulo_Pagar>();
        editor = static_cast<TF_Titulo_Pagar_Detalhe*>(lista->F_Titulo_Pagar_Detalhe);
    }

    db::Query& Titulo() { return *lista->Q_TituloPagar; }
    db::Field& Campo(const char* nome) { return Titulo().FieldByName(QLatin1String(nome)); }
    QString Armazenado(int chave, const char* coluna) {
        return Scalar(
            QStringLiteral("SELECT %1 FROM xelpa_fin.titulo_pagar WHERE sequencial_titulo_pagar = %2")
                .arg(QLatin1String(coluna))
                .arg(chave));
    }

    // Opens the editor on the stored payable `chave` as the list's alter action does; `driver`
    // works on the shown form and leaves it.
    void Edita(int chave, const std::function<void(TF_Titulo_Pagar_Detalhe&)>& driver) {
        lista->AbreTitulo(chave);
        ASSERT_FALSE(Titulo().IsEmpty());
        editor->AtivaOuDesativa = true;
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            testsupport::MostraAtiva(d);
            QApplication::processEvents();
            driver(static_cast<TF_Titulo_Pagar_Detalhe&>(d));
        });
        editor->AlteraRegistro(Titulo());
    }

    // Types into a field and leaves it for `para`, so its exit rules run as on screen.
    static void DigitaESai(TF_Titulo_Pagar_Detalhe& f, const char* campo, const QString& texto,
                           QWidget* para) {
        testsupport::Digita(f, QLatin1String(campo), texto);
        para->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    static void Sai(QWidget* de, QWidget* para) {
        de->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        para->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Leaves the editor with No on the save question.
    void SaiSemGravar(TF_Titulo_Pagar_Detalhe& f) {
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
        f.B_Sair->click();
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
    TF_Titulo_Pagar_Detalhe* editor = nullptr; // owned by the list
};

// ------------------------------------------------------------------ the net value

TEST_F(TituloPagarDetalheTest, NetValueFollowsTheWorkedExamplesAndEqualsTheStoredPayables) {
    struct Caso {
        const char* nome;
        const char* valor;
        const char* abatimento;
        const char* vencimento; // original due date, "" for none
        const char* multa;
        const char* mora;
        const char* juros;
        const char* desconto;
        bool percentual;
        const char* dataDesconto;
        const char* diario;
        const char* taxa;
        const char* hoje;
        const char* esperado;
    };
    // 2024-03-08 is a Friday, 03-09 a Saturday, 03-10 a Sunday, 03-11 a Monday, 03-12 a Tuesday.
    const Caso casos[] = {
        // due Friday, computed on Tuesday: 1000 + 20 + 4 days x 1
        {"friday due, tuesday", "1000.00", "0", "2024-03-08", "20.00", "1.00", "0", "0", false, "", "0", "0",
         "2024-03-12", "1024.00"},
        // due Saturday: on the Monday after it is due that Monday, not late
        {"saturday due, monday", "1000.00", "0", "2024-03-09", "20.00", "1.00", "0", "0", false, "", "0", "0",
         "2024-03-11", "1000.00"},
        // on the Tuesday it stays the Saturday: fine and 3 days
        {"saturday due, tuesday", "1000.00", "0", "2024-03-09", "20.00", "1.00", "0", "0", false, "", "0",
         "0", "2024-03-12", "1023.00"},
        // a Sunday due date paid on the Monday is not late either
        {"sunday due, monday", "1000.00", "0", "2024-03-10", "20.00", "1.00", "0", "0", false, "", "0", "0",
         "2024-03-11", "1000.00"},
        // due Friday, computed on the Monday: 3 days late
        {"friday due, monday", "1000.00", "0", "2024-03-08", "20.00", "1.00", "0", "0", false, "", "0", "0",
         "2024-03-11", "1023.00"},
        // on the due day itself nothing is late
        {"due today", "1000.00", "0", "2024-03-12", "20.00", "1.00", "0", "0", false, "", "0", "0",
         "2024-03-12", "1000.00"},
        // 10 % of 500.00 up to today
        {"percentage discount today", "500.00", "0", "2024-03-20", "0", "0", "0", "10", true, "2024-03-12",
         "0", "0", "2024-03-12", "450.00"},
        {"percentage discount yesterday", "500.00", "0", "2024-03-20", "0", "0", "0", "10", true,
         "2024-03-11", "0", "0", "2024-03-12", "500.00"},
        // without a rebate both discounts apply: 500 - 30 - 2 x 8 days
        {"both discounts", "500.00", "0", "2024-03-20", "0", "0", "0", "30.00", false, "2024-03-15", "2.00",
         "0", "2024-03-12", "454.00"},
        // with a rebate only the discount: 500 - 100 - 30
        {"rebate with both discounts", "500.00", "100.00", "2024-03-20", "0", "0", "0", "30.00", false,
         "2024-03-15", "2.00", "0", "2024-03-12", "370.00"},
        // with a rebate and no discount left, the daily discount: 500 - 100 - 2 x 8
        {"rebate, discount expired", "500.00", "100.00", "2024-03-20", "0", "0", "0", "30.00", false,
         "2024-03-11", "2.00", "0", "2024-03-12", "384.00"},
        // a fixed interest and the slip fee always count: 1000 + 15 + 3.50
        {"fixed interest and fee", "1000.00", "0", "2024-03-20", "20.00", "1.00", "15.00", "0", false, "",
         "0", "3.50", "2024-03-12", "1018.50"},
        // without a due date the fine applies, the daily interest has no day to count from
        {"no due date", "1000.00", "0", "", "20.00", "1.00", "0", "0", false, "", "0", "0", "2024-03-12",
         "1020.00"},
        // a percentage of an odd value is kept whole until the one rounding: 333.33 - 3.33333
        {"rounding once", "333.33", "0", "2024-03-20", "0", "0", "0", "1", true, "2024-03-12", "0", "0",
         "2024-03-12", "330.00"},
    };
    ComoUsuario();
    int chave = 990000;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        payables::ValoresTitulo v;
        v.valor = Decimal::FromString(c.valor);
        v.abatimento = Decimal::FromString(c.abatimento);
        v.vencimentoOriginal = QDate::fromString(QLatin1String(c.vencimento), Qt::ISODate);
        v.multa = Decimal::FromString(c.multa);
        v.moraDiaria = Decimal::FromString(c.mora);
        v.valorJuros = Decimal::FromString(c.juros);
        v.desconto = Decimal::FromString(c.desconto);
        v.descontoPercentual = c.percentual;
        v.dataDesconto = QDate::fromString(QLatin1String(c.dataDesconto), Qt::ISODate);
        v.descontoDiario = Decimal::FromString(c.diario);
        v.taxaBoleto = Decimal::FromString(c.taxa);
        const QDate hoje = QDate::fromString(QLatin1String(c.hoje), Qt::ISODate);
        EXPECT_EQ(payables::ValorLiquido(v, hoje).ToString(), QLatin1String(c.esperado));

        // The stored payable with the same amounts is due the same on that day.
        ++chave;
        auto data = [](const char* d) {
            return *d ? QStringLiteral("'%1'").arg(QLatin1String(d)) : QStringLiteral("NULL");
        };
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, "
                "codigo_empresa_local, codigo_indice, numero_titulo, valor, abatimento, "
                "data_vencimento_original, multa, mora_diaria, valor_juros, desconto, tipo_desconto, "
                "data_desconto, desconto_diario, taxa_boleto) VALUES (%1, 1, 1, 1, 'VL-%1', %2, %3, "
                "%4, %5, %6, %7, %8, '%9', %10, %11, %12)")
                .arg(chave)
                .arg(QLatin1String(c.valor), QLatin1String(c.abatimento), data(c.vencimento),
                     QLatin1String(c.multa), QLatin1String(c.mora), QLatin1String(c.juros),
                     QLatin1String(c.desconto), c.percentual ? QStringLiteral("P") : QStringLiteral("V"))
                .arg(data(c.dataDesconto), QLatin1String(c.diario), QLatin1String(c.taxa)));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT xelpa_fin_pkg_titulo_pagar.valor_atualizado(%1, '%2')")
                             .arg(chave)
                             .arg(QLatin1String(c.hoje))),
                  QLatin1String(c.esperado));
    }

    // A paid payable owes nothing, whatever its amounts.
    payables::ValoresTitulo pago;
    pago.valor = Decimal(1000);
    pago.multa = Decimal(20);
    pago.dataBaixa = QDate(2024, 3, 1);
    EXPECT_TRUE(payables::ValorLiquido(pago, QDate(2024, 3, 12)).IsZero());
}

TEST_F(TituloPagarDetalheTest, TheEditorsNetValueIsTheFormulaOnTheTypedAmountsAndZeroWhenPaid) {
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        // Late since yesterday by a day, with a fine of 2 % typed as a percentage.
        Campo("DATA_VENCIMENTO_ORIGINAL").SetAsDate(QDate::currentDate().addDays(-1));
        DigitaESai(f, "dbMultaPerc", QStringLiteral("2"), f.DBEdit9);
        const Decimal valor = Campo("VALOR").AsBCD();
        const Decimal multa =
            Decimal::Div(valor * Decimal(2), Decimal(100), 2, core::RoundingMode::HalfAwayFromZero);
        EXPECT_EQ(Campo("MULTA").AsBCD(), multa);
        EXPECT_EQ(Campo("VALOR_LIQUIDO").AsBCD().ToString(),
                  (valor + multa).Round(2, core::RoundingMode::HalfAwayFromZero).ToString());
        // Paid: the net value is 0 while edited.
        Campo("DATA_BAIXA").SetAsDate(QDate::currentDate());
        Sai(f.DBEdit9, f.DBEdit12);
        EXPECT_TRUE(Campo("VALOR_LIQUIDO").AsBCD().IsZero());
        SaiSemGravar(f);
    });
}

// ------------------------------------------------------------------ values

TEST_F(TituloPagarDetalheTest, FixedInterestAndDailyInterestExcludeEachOther) {
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        const Decimal valor = Campo("VALOR").AsBCD(); // 1958.26
        DigitaESai(f, "dbMoraPerc", QStringLiteral("1"), f.DBEdit12);
        EXPECT_EQ(Campo("MORA_DIARIA").AsBCD().ToString(), QStringLiteral("19.58"))
            << valor.ToString().toStdString();
        // A fixed interest typed afterwards clears the daily interest and its percentage.
        DigitaESai(f, "DBEdit12", QStringLiteral("15"), f.dbEdtTaxaBoleto);
        EXPECT_TRUE(Campo("MORA_DIARIA").AsBCD().IsZero());
        EXPECT_TRUE(Campo("JUROS_MORA").AsBCD().IsZero());
        EXPECT_EQ(Campo("VALOR_JUROS").AsBCD(), Decimal(15));
        // And a daily-interest percentage typed afterwards clears the fixed interest.
        DigitaESai(f, "dbMoraPerc", QStringLiteral("0,5"), f.DBEdit12);
        EXPECT_EQ(Campo("MORA_DIARIA").AsBCD().ToString(), QStringLiteral("9.79"));
        EXPECT_TRUE(Campo("VALOR_JUROS").AsBCD().IsZero());
        SaiSemGravar(f);
    });
}

TEST_F(TituloPagarDetalheTest, ADueDateBeforeTheDiscountDateClearsTheDiscountDate) {
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        const QDate vencimento = Campo("DATA_VENCIMENTO").AsDate();
        Campo("DATA_DESCONTO").SetAsDate(vencimento.addDays(5));
        dialogs.Expect(
            QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de "
                           "Vencimento do Título!"));
        Sai(f.DBDateEdit3, f.DBEdit7);
        EXPECT_TRUE(Campo("DATA_DESCONTO").IsNull());
        EXPECT_EQ(Campo("DATA_VENCIMENTO").AsDate(), vencimento) << "the due date is accepted";
        // A discount date up to the due date stays.
        Campo("DATA_DESCONTO").SetAsDate(vencimento);
        Sai(f.DBDateEdit3, f.DBEdit7);
        EXPECT_EQ(Campo("DATA_DESCONTO").AsDate(), vencimento);
        SaiSemGravar(f);
    });
}

TEST_F(TituloPagarDetalheTest, ANewPayablesValueIsConvertedAtTodaysQuotation) {
    Sql("DELETE FROM xelpa_fin.indice_valor WHERE codigo_indice = 2 AND data = current_date");
    Sql("INSERT INTO xelpa_fin.indice_valor (codigo_indice, data, valor) VALUES (2, current_date, 5.1234)");
    ComoUsuario();
    lista->AbreTitulo(1);
    editor->AtivaOuDesativa = true;
    struct Caso {
        int moeda;
        const char* total;
        const char* titulo;
        const char* atualizado;
    };
    // In reais the value is the title's; in dollars the title is worth the value times the index.
    const Caso casos[] = {{1, "100.00", "100.00", "100.00"}, {2, "100.00", "512.34", "512.34"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.moeda);
        Titulo().Insert();
        Campo("CODIGO_INDICE").SetAsInteger(c.moeda);
        modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d);
            testsupport::MostraAtiva(f);
            QApplication::processEvents();
            DigitaESai(f, "DBEdit7", QStringLiteral("100"), f.dbMultaPerc);
            EXPECT_EQ(Campo("VALOR_TOTAL").AsBCD(), Decimal::FromString(c.total));
            EXPECT_EQ(Campo("VALOR_TITULO").AsBCD(), Decimal::FromString(c.titulo));
            EXPECT_EQ(Campo("VALOR_ATUALIZADO").AsBCD(), Decimal::FromString(c.atualizado));
            EXPECT_EQ(Campo("VALOR_ABERTO").AsBCD(), Decimal(100));
            SaiSemGravar(f);
        });
        ui::ShowModal(editor);
    }
}

// ------------------------------------------------------------------ header

TEST_F(TituloPagarDetalheTest, TheSpeciesAndCompanyExitsRefuseWhatTheUserMayNotUse) {
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        // An empty species is not allowed: the message, the species cleared, the focus kept.
        dialogs.Expect(
            QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
        testsupport::Digita(f, QStringLiteral("DBEdit15"), QString());
        QTest::keyClick(f.DBEdit15, Qt::Key_Delete);
        Sai(f.DBEdit15, f.DBEdit1);
        EXPECT_TRUE(Campo("CODIGO_ESPECIE").IsNull());
        EXPECT_EQ(f.focusWidget(), f.DBEdit15);
        // An allowed species gives its description.
        DigitaESai(f, "DBEdit15", QStringLiteral("DP"), f.DBEdit1);
        EXPECT_EQ(Campo("DESCRICAO_ESPECIE_TITULO").AsString(), QStringLiteral("DUPLICATA"));
        // A company the session may not use is refused.
        dialogs.ExpectContaining(QStringLiteral("Empresa não permitida!"));
        DigitaESai(f, "DBEdit13", QStringLiteral("99"), f.DBEdit1);
        EXPECT_EQ(f.focusWidget(), f.DBEdit13);
        DigitaESai(f, "DBEdit13", QStringLiteral("2"), f.DBEdit1);
        EXPECT_EQ(Campo("RAZAO_SOCIAL_LOCAL").AsString(),
                  Scalar("SELECT razao_social FROM xelpa_fis.empresa WHERE codigo_empresa = 2"));
        SaiSemGravar(f);
    });
}

TEST_F(TituloPagarDetalheTest, TheTitleNumberReplacesSymbolsAndAccentsAndKeepsTheCedilla) {
    EXPECT_EQ(payables::MapaNumeroTitulo(QStringLiteral("$@^`~ª´º")), QStringLiteral("........"));
    EXPECT_EQ(payables::MapaNumeroTitulo(QStringLiteral("ÀÉÎÕÜàéîõüÇçÑñ-9/1")),
              QStringLiteral("AEIOUaeiouÇçÑñ-9/1"));
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        // An invoice's payable keeps the invoice's supplier: the number is left for the memo.
        DigitaESai(f, "DBEdit1", QStringLiteral("NF$Ã-ção1"), f.edmObservacao);
        EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), QStringLiteral("NF.A-çao1"));
        SaiSemGravar(f);
    });
}

TEST_F(TituloPagarDetalheTest, TheSupplierExitRefusesABlockedSupplierAndAnInactiveEntity) {
    // A loose payable: its supplier is typed (an invoice's payable keeps the invoice's).
    Sql("UPDATE xelpa_fin.titulo_pagar SET origem = 'D' WHERE sequencial_titulo_pagar = 3");
    Sql("UPDATE xelpa_mat.fornecedor SET bloqueado = 1 WHERE codigo_fornecedor = 108");
    Sql("UPDATE xelpa_ven.entidade SET ativa = 0 WHERE id_entidade = (SELECT id_entidade FROM "
        "xelpa_mat.fornecedor WHERE codigo_fornecedor = 106)");
    ComoUsuario();
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        // Blocked: its box, the focus stays in the field.
        dialogs.Expect(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"));
        DigitaESai(f, "DBEdit2", QStringLiteral("108"), f.DBEdit1);
        ASSERT_FALSE(dialogs.Messages().isEmpty());
        EXPECT_EQ(dialogs.Messages().last().caption, QStringLiteral("Fornecedor bloqueado"));
        EXPECT_EQ(dialogs.Messages().last().type, ui::mtWarning);
        EXPECT_EQ(f.focusWidget(), f.DBEdit2);
        // An inactive entity: the entity message.
        dialogs.Expect(
            QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                           "Cadastro de Entidades! "));
        DigitaESai(f, "DBEdit2", QStringLiteral("106"), f.DBEdit1);
        EXPECT_EQ(dialogs.Messages().last().type, ui::mtError);
        // An unknown code, or an inactive supplier, only clears the name.
        for (const char* codigo : {"999999", "105"}) {
            SCOPED_TRACE(codigo);
            const int antes = int(dialogs.Messages().size());
            DigitaESai(f, "DBEdit2", QLatin1String(codigo), f.DBEdit1);
            EXPECT_TRUE(Campo("RAZAO_SOCIAL_FORNECEDOR").IsNull());
            EXPECT_EQ(int(dialogs.Messages().size()), antes);
        }
        // A registered, active supplier gives its name and tax id, written with its marks.
        DigitaESai(f, "DBEdit2", QStringLiteral("101"), f.DBEdit1);
        EXPECT_EQ(Campo("RAZAO_SOCIAL_FORNECEDOR").AsString(),
                  Scalar("SELECT razao_social FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 101"));
        EXPECT_EQ(Campo("CGC_FORNECEDOR").AsString(),
                  Scalar("SELECT xelpa.formata_cnpj(cgc) FROM xelpa_mat.fornecedor WHERE codigo_fornecedor = 101"));
        EXPECT_TRUE(Campo("CGC_FORNECEDOR").AsString().contains(QLatin1Char('/')) ||
                    Campo("CGC_FORNECEDOR").AsString().contains(QLatin1Char('-')))
            << Campo("CGC_FORNECEDOR").AsString().toStdString();
        SaiSemGravar(f);
    });
}

// ------------------------------------------------------------------ close and save

TEST_F(TituloPagarDetalheTest, CancelOnTheSaveQuestionStaysNoLeavesTheDatabaseAsItWas) {
    ComoUsuario();
    const QString numero = Armazenado(3, "numero_titulo");
    const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar", "xelpa_mat.vencimentos_nota"});
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        DigitaESai(f, "DBEdit1", QStringLiteral("ALTERADO-1"), f.edmObservacao);
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrCancel);
        f.B_Sair->click();
        EXPECT_TRUE(f.isVisible()) << "Cancel keeps the editor open";
        EXPECT_EQ(Titulo().State(), db::DataSetState::Edit);
        EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), QStringLiteral("ALTERADO-1"));
        EXPECT_FALSE(f.nao_gravou);
        SaiSemGravar(f);
    });
    EXPECT_TRUE(editor->nao_gravou);
    EXPECT_NE(Titulo().State(), db::DataSetState::Edit);
    EXPECT_EQ(Armazenado(3, "numero_titulo"), numero);
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(TituloPagarDetalheTest, TheSaveNeedsANumberAndASpeciesAndTheChequeRequestIsTold) {
    Sql("UPDATE xelpa_fin.titulo_pagar SET pedido_cheque = 1 WHERE sequencial_titulo_pagar = 3");
    ComoUsuario();
    const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar"});
    dialogs.Expect(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"));
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        EXPECT_EQ(Titulo().State(), db::DataSetState::Edit) << "the payable stays editable";
        const std::pair<const char*, const char*> faltas[] = {
            {"NUMERO_TITULO", "Numero do Titulo Precisa Ser Preenchido !"},
            {"CODIGO_ESPECIE", "Espécie de Título não permitida para o usuário! Por favor, verifique!"},
        };
        for (const auto& [coluna, mensagem] : faltas) {
            SCOPED_TRACE(coluna);
            const QVariant antes = Campo(coluna).Value();
            Campo(coluna).Clear();
            dialogs.Expect(QString::fromUtf8(mensagem));
            f.B_Grava->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(dialogs.Messages().last().type, ui::mtError);
            Campo(coluna).SetValue(antes);
        }
        f.B_Sair->click(); // nothing changed: no question
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(TituloPagarDetalheTest, TheSaveWritesThePayableAndItsTabsRowsInOneUnitOfWork) {
    ComoUsuario();
    auto* aba = new AbaQueGrava(editor->Contexto(),
                                QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET observacao_pagfor = 'ABA' "
                                               "WHERE sequencial_titulo_pagar = 4"));
    editor->AdicionaAba(QStringLiteral("TabSheet5"), std::unique_ptr<AbaTituloPagar>(aba));
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        EXPECT_EQ(aba->abertas, 1) << "the show opens each tab";
        DigitaESai(f, "DBEdit1", QStringLiteral("GRAVADO-1"), f.DBEdit2);
        f.B_Grava->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Armazenado(3, "numero_titulo"), QStringLiteral("GRAVADO-1"));
    EXPECT_EQ(Armazenado(4, "observacao_pagfor"), QStringLiteral("ABA"));
    EXPECT_FALSE(editor->nao_gravou);
}

TEST_F(TituloPagarDetalheTest, ASaveTheDatabaseRefusesLeavesNoPartialRowsAndKeepsWhatWasTyped) {
    ComoUsuario();
    const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar", "xelpa_mat.vencimentos_nota"});
    // The first tab writes a row, the second one is refused by the database.
    editor->AdicionaAba(
        QStringLiteral("TabSheet5"),
        std::make_unique<AbaQueGrava>(editor->Contexto(),
                                      QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET observacao_pagfor "
                                                     "= 'ABA' WHERE sequencial_titulo_pagar = 4")));
    editor->AdicionaAba(QStringLiteral("tabAnexos"),
                        std::make_unique<AbaQueGrava>(
                            editor->Contexto(), QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET valor = "
                                                               "'x' WHERE sequencial_titulo_pagar = 3")));
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        DigitaESai(f, "DBEdit1", QStringLiteral("RECUSADO-1"), f.DBEdit2);
        dialogs.ExpectContaining(QStringLiteral("numeric"));
        f.B_Grava->click();
        EXPECT_TRUE(f.isVisible()) << "a refused save keeps the editor open";
        EXPECT_EQ(Titulo().State(), db::DataSetState::Edit);
        EXPECT_EQ(Campo("NUMERO_TITULO").AsString(), QStringLiteral("RECUSADO-1"));
        EXPECT_TRUE(antes.Unchanged()) << "the payable and the first tab's row are rolled back";
        SaiSemGravar(f);
    });
    EXPECT_TRUE(antes.Unchanged());
}

TEST_F(TituloPagarDetalheTest, UnlinkingTheInvoicesByTheOriginHappensOnlyInTheSave) {
    Sql("INSERT INTO xelpa_mat.vencimentos_nota (sequencial_nota_entrada, sequencial_titulo_pagar) "
        "SELECT sequencial_nota_entrada, sequencial_titulo_pagar FROM xelpa_fin.titulo_pagar "
        "WHERE sequencial_titulo_pagar = 3");
    ComoUsuario();
    const QString nota = Armazenado(3, "sequencial_nota_entrada");
    ASSERT_FALSE(nota.isEmpty());
    const testsupport::RowPicture antes({"xelpa_fin.titulo_pagar", "xelpa_mat.vencimentos_nota"});
    const QString pergunta =
        QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?");
    // Answering No to the question goes back to the previous origin.
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        dialogs.Expect(pergunta, ui::mrNo);
        f.RG_Origem->Button(3)->click();
        EXPECT_EQ(f.RG_Origem->ItemIndex(), 0);
        EXPECT_EQ(Campo("ORIGEM").AsString(), QStringLiteral("M"));
        EXPECT_TRUE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet6)));
        // Yes, then leaving without saving: nothing was written and nothing stays.
        dialogs.Expect(pergunta, ui::mrYes);
        f.RG_Origem->Button(3)->click();
        EXPECT_EQ(Campo("ORIGEM").AsString(), QStringLiteral("D"));
        EXPECT_TRUE(antes.Unchanged()) << "the choice writes nothing by itself";
        SaiSemGravar(f);
    });
    EXPECT_TRUE(antes.Unchanged());
    // Yes and the save: the payable and its links go together.
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        dialogs.Expect(pergunta, ui::mrYes);
        f.RG_Origem->Button(3)->click();
        f.B_Grava->click();
    });
    EXPECT_EQ(Armazenado(3, "origem"), QStringLiteral("D"));
    EXPECT_EQ(Armazenado(3, "sequencial_nota_entrada"), QString());
    EXPECT_EQ(Conta("SELECT count(*) FROM xelpa_mat.vencimentos_nota WHERE sequencial_titulo_pagar = 3"), 0);
}

TEST_F(TituloPagarDetalheTest, TheCloseHoldsTheMinimumDueDateSpan) {
    Sql("UPDATE xelpa_fin.parametros SET dias_minimo_vencimento = 60 WHERE codigo_empresa = 1");
    ComoUsuario();
    // Payable 3 is due 28 days after its emission.
    Edita(3, [&](TF_Titulo_Pagar_Detalhe& f) {
        EXPECT_EQ(Campo("CODIGO_EMPRESA_LOCAL").AsInteger(), 1);
        f.PageControl1->setCurrentIndex(1);
        dialogs.Expect(QStringLiteral("O prazo de vencimento deve ser maior que 60 dias!"));
        f.B_Sair->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
        // A due date far enough, saved on the question, lets the editor close.
        const QDate vencimento = Campo("DATA_EMISSAO").AsDate().addDays(70);
        Campo("DATA_VENCIMENTO").SetAsDate(vencimento);
        dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrYes);
        f.B_Sair->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(Armazenado(3, "data_vencimento::date - data_emissao::date"), QStringLiteral("70"));
}

// ------------------------------------------------------------------ the invoice editor

TEST_F(TituloPagarDetalheTest, AddingAPayableWithoutADerivedDueDateLeavesBothDueDatesToTheClerk) {
    ComoUsuario();
    payables::DefinePortaEditorNota({{},
                                     [] { return QStringLiteral("Adiciona"); },
                                     [] {
                                         return QString();
                                     }});
    lista->AbreTitulo(1);
    Titulo().Insert();
    Campo("DATA_VENCIMENTO_ORIGINAL").SetAsDate(QDate::currentDate());
    Campo("DATA_VENCIMENTO").SetAsDate(QDate::currentDate());
    editor->AtivaOuDesativa = true;
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        auto& f = static_cast<TF_Titulo_Pagar_Detalhe&>(d);
        testsupport::MostraAtiva(f);
        QApplication::processEvents();
        EXPECT_TRUE(Campo("DATA_VENCIMENTO_ORIGINAL").IsNull());
        EXPECT_TRUE(Campo("DATA_VENCIMENTO").IsNull());
        EXPECT_EQ(f.focusWidget(), f.DBDateEdit2);
        SaiSemGravar(f);
    });
    ui::ShowModal(editor);
    EXPECT_TRUE(editor->nao_gravou);

    // With a due date the invoice editor derived, the dates stay.
    payables::DefinePortaEditorNota({{},
                                     [] { return QStringLiteral("Adiciona"); },
                                     [] {
                                         return QStringLiteral("S");
                                     }});
    editor->nao_gravou = false;
    Titulo().Insert();
    Campo("DATA_VENCIMENTO_ORIGINAL").SetAsDate(QDate::currentDate());
    modals.Drive(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        EXPECT_EQ(Campo("DATA_VENCIMENTO_ORIGINAL").AsDate(), QDate::currentDate());
        SaiSemGravar(static_cast<TF_Titulo_Pagar_Detalhe&>(d));
    });
    ui::ShowModal(editor);
}

// ------------------------------------------------------------------ the picture

TEST_F(TituloPagarDetalheTest, PictureOfTheEditorOverADemoPayable) {
    ComoUsuario();
    // The loose payable in US dollars, partly paid, and an invoice's payable in reais.
    const std::pair<int, const char*> titulos[] = {{432, "titulo_pagar_detalhe.png"},
                                                   {3, "titulo_pagar_detalhe_nacional.png"}};
    for (const auto& [chave, arquivo] : titulos)
        Edita(chave, [&](TF_Titulo_Pagar_Detalhe& f) {
            EXPECT_TRUE(testsupport::SavePicture(f, QStringLiteral("payables"), QLatin1String(arquivo)));
            f.B_Sair->click();
            if (f.isVisible())
                SaiSemGravar(f);
        });
}

} // namespace

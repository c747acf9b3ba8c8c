// Fiscal helper routines: access-key check, ICMS of an inbound item, DIEF operation code, deferral.
#include "framework/Rotinas.h"
#include "framework/U_XELPA_Fiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/EditLook.h"
#include "platform/ui/HeadlessDialogs.h"
#include "platform/ui/ScriptedDialogs.h"
#include "support/DbFixture.h"
#include "support/Decimals.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace xelpa;
using core::Decimal;
using testsupport::D;

namespace {

// A real NF-e key: state 42, 05/2022, issuer 75277525000178, model 55, series 3, number 29248.
const QString kChave = QStringLiteral("42220575277525000178550030000292481295366801");
const QString kCnpj = QStringLiteral("75277525000178");
const QDateTime kEmissao(QDate(2022, 5, 17), QTime(10, 0));

const QString kCabecalho =
    QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: \n");
const QString kRodape = QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");

// The key with positions [inicio, inicio + texto) replaced and a valid check digit.
QString ChaveCom(int posicao1, const QString& texto) {
    QString k = kChave.left(43);
    k.replace(posicao1 - 1, texto.size(), texto);
    return k + Modulo11(k, 9, false);
}

struct Cabecalho {
    QString chave = kChave;
    int uf = 42;
    QString cnpj = kCnpj;
    QDateTime emissao = kEmissao;
    int modelo = 55;
    int serie = 3;
    int numero = 29248;
    QString segundoDocumento;
};

QString Valida(const Cabecalho& c) {
    QString mensagem = QStringLiteral("lixo");
    ValidaChaveAcesso(c.chave, c.uf, c.cnpj, c.emissao, c.modelo, c.serie, c.numero, c.segundoDocumento,
                      mensagem);
    return mensagem;
}

QString Divergencias(const QStringList& linhas) {
    return kCabecalho + linhas.join(u'\n') + u'\n' + kRodape;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ValidaChaveAcesso

TEST(ValidaChaveAcesso, ChavesReaisConferem) {
    const struct {
        const char* chave;
        int uf, ano, mes;
        const char* cnpj;
        int modelo, serie, numero;
    } casos[] = {
        {"42220575277525000178550030000292481295366801", 42, 2022, 5, "75277525000178", 55, 3, 29248},
        {"41170706117473000150550010000463202612756525", 41, 2017, 7, "6117473000150", 55, 1, 46320},
        {"35200159594315000157550010000000012062777161", 35, 2020, 1, "59594315000157", 55, 1, 1},
        {"43141087235172000122550010008660511960855863", 43, 2014, 10, "87235172000122", 55, 1, 866051},
    };
    for (const auto& c : casos) {
        Cabecalho h;
        h.chave = QString::fromLatin1(c.chave);
        h.uf = c.uf;
        h.cnpj = QString::fromLatin1(c.cnpj); // zero-padded to 14 before comparing
        h.emissao = QDateTime(QDate(c.ano, c.mes, 28), QTime(23, 59));
        h.modelo = c.modelo;
        h.serie = c.serie;
        h.numero = c.numero;
        h.segundoDocumento = QStringLiteral("11111111000191");
        EXPECT_EQ(Valida(h), "") << c.chave;
    }
}

TEST(ValidaChaveAcesso, TamanhoEDigitoParamAntes) {
    Cabecalho h;
    h.chave = kChave.left(43);
    EXPECT_EQ(Valida(h), QStringLiteral("Chave de Acesso deve possuir 44 dígitos\n"));
    h.chave = kChave + u'1';
    EXPECT_EQ(Valida(h), QStringLiteral("Chave de Acesso deve possuir 44 dígitos\n"));

    // Wrong check digit: only that line, whatever else differs.
    h.chave = kChave.left(43) + u'2';
    h.uf = 35;
    h.modelo = 57;
    h.numero = 1;
    EXPECT_EQ(Valida(h), QStringLiteral("Chave de Acesso Inválida!\n"));

    // Without a CNPJ only the check digit counts.
    h.chave = kChave;
    h.cnpj.clear();
    EXPECT_EQ(Valida(h), "");
}

TEST(ValidaChaveAcesso, CadaDivergencia) {
    const struct {
        std::function<void(Cabecalho&)> altera;
        const char* linha;
    } casos[] = {
        {[](Cabecalho& h) { h.uf = 43; }, "   Estado inválido"},
        {[](Cabecalho& h) { h.emissao = QDateTime(QDate(2022, 6, 1), QTime()); }, "   Mês Inválido"},
        {[](Cabecalho& h) { h.emissao = QDateTime(QDate(2023, 5, 1), QTime()); }, "   Ano Inválido"},
        {[](Cabecalho& h) {
             h.cnpj = QStringLiteral("11111111000191");
             h.segundoDocumento = QStringLiteral("22222222000191");
         },
         "   CNPJ/CPF inválido"},
        {[](Cabecalho& h) { h.modelo = 65; }, "   Modelo inválido"},
        {[](Cabecalho& h) { h.serie = 4; }, "   Série inválida"},
        {[](Cabecalho& h) { h.numero = 29249; }, "   Número inválido"},
    };
    for (const auto& c : casos) {
        Cabecalho h;
        c.altera(h);
        EXPECT_EQ(Valida(h), Divergencias({QString::fromUtf8(c.linha)})) << c.linha;
    }
}

TEST(ValidaChaveAcesso, TodasAsDivergenciasNaOrdem) {
    Cabecalho h;
    h.uf = 35;
    h.emissao = QDateTime(QDate(2021, 4, 1), QTime());
    h.cnpj = QStringLiteral("1");
    h.segundoDocumento = QStringLiteral("2");
    h.modelo = 57;
    h.serie = 1;
    h.numero = 1;
    EXPECT_EQ(Valida(h), Divergencias({"   Estado inválido", "   Mês Inválido", "   Ano Inválido",
                                       "   CNPJ/CPF inválido", "   Modelo inválido", "   Série inválida",
                                       "   Número inválido"}));
}

TEST(ValidaChaveAcesso, EmitenteESegundoDocumento) {
    Cabecalho h;
    h.cnpj = QStringLiteral("11111111000191"); // the party typed differs from the key's issuer

    h.segundoDocumento.clear(); // no second document: the issuer is not compared
    EXPECT_EQ(Valida(h), "");

    h.segundoDocumento = kCnpj; // the key's issuer is the second document (the company itself)
    EXPECT_EQ(Valida(h), "");

    h.segundoDocumento = QStringLiteral("22222222000191");
    EXPECT_EQ(Valida(h), Divergencias({"   CNPJ/CPF inválido"}));

    // Series 890 to 899 (issued by the tax authority): the issuer is never compared.
    for (int serie : {890, 895, 899}) {
        h.chave = ChaveCom(23, QString::number(serie));
        h.serie = serie;
        EXPECT_EQ(Valida(h), "") << serie;
    }
    h.chave = ChaveCom(23, QStringLiteral("889"));
    h.serie = 889;
    EXPECT_EQ(Valida(h), Divergencias({"   CNPJ/CPF inválido"}));
    h.chave = ChaveCom(23, QStringLiteral("900"));
    h.serie = 900;
    EXPECT_EQ(Valida(h), Divergencias({"   CNPJ/CPF inválido"}));
}

TEST(ValidaChaveAcesso, ConhecimentoDeTransporte) {
    // A CT-e key (model 57) built on the same header with a valid check digit.
    Cabecalho h;
    h.chave = ChaveCom(21, QStringLiteral("57"));
    h.modelo = 57;
    EXPECT_EQ(Valida(h), "");
    h.modelo = 55;
    EXPECT_EQ(Valida(h), Divergencias({"   Modelo inválido"}));
}

// A key whose issuer CNPJ holds letters is checked like any other: the check digit values a letter
// as its code minus 48, and the issuer compares in upper case, marks or not.
TEST(ValidaChaveAcesso, CnpjComLetras) {
    Cabecalho h;
    h.chave = QStringLiteral("41260712ABC34501DE35550010000012341123456788");
    h.uf = 41;
    h.cnpj = QStringLiteral("12.abc.345/01de-35");
    h.emissao = QDateTime(QDate(2026, 7, 3), QTime(9, 0));
    h.modelo = 55;
    h.serie = 1;
    h.numero = 1234;
    h.segundoDocumento = QStringLiteral("11111111000191");
    EXPECT_EQ(Valida(h), "");
    h.cnpj = QStringLiteral("12ABC34501DF35");
    EXPECT_EQ(Valida(h), Divergencias({"   CNPJ/CPF inválido"}));
    h.chave = h.chave.left(43) + u'7';
    EXPECT_EQ(Valida(h), QStringLiteral("Chave de Acesso Inválida!\n"));
}

TEST(ValidaChaveAcesso, NaoDigitoEErroDeConversao) {
    Cabecalho h;
    h.chave = kChave;
    h.chave[30] = u'X';
    QString mensagem;
    EXPECT_THROW(ValidaChaveAcesso(h.chave, h.uf, h.cnpj, h.emissao, h.modelo, h.serie, h.numero,
                                   h.segundoDocumento, mensagem),
                 EConvertError);
}

// ---------------------------------------------------------------------------------------------
// CalculaIcmsItemEntrada without the database: cases that read neither configuration nor items.

namespace {

struct Icms {
    Decimal aliquota = 18, reducao = 0, base = 0;
    Decimal descontoNota = 0, valorMercadoria = 0, totalProdutos = 0, despesasNota = 0;
    Decimal frete = 0, ipi = 0;
    double tipoTributacao = 1, ajustaRateio = 0;
    Decimal descontoRateado = -1, despesasRateadas = -1, valor = -1;
    double atualizaBase = 1, calculaValor = 1;
    core::Chave sequencialNota, sequencialItem;
    double naoConsideraDesconto = 0, cst090 = 0;
    Decimal diferido = 0, descontoItem = 0;
    double modalidade = 3;
    Decimal pauta = 0;

    void Calcula() {
        CalculaIcmsItemEntrada(aliquota, reducao, base, descontoNota, valorMercadoria, totalProdutos,
                               despesasNota, frete, ipi, tipoTributacao, ajustaRateio, descontoRateado,
                               despesasRateadas, valor, atualizaBase, calculaValor, sequencialNota,
                               sequencialItem, naoConsideraDesconto, cst090, diferido, descontoItem,
                               modalidade, pauta);
    }
};

} // namespace

TEST(CalculaIcmsItemEntrada, NaoTributado) {
    Icms c;
    c.tipoTributacao = 2;
    c.aliquota = 12;
    c.reducao = 40;
    c.valorMercadoria = 500;
    c.totalProdutos = 1000;
    c.descontoNota = 10;
    c.despesasNota = 20;
    c.frete = D("7.5");
    c.Calcula();
    EXPECT_EQ(c.aliquota, 0);
    EXPECT_EQ(c.reducao, 0);
    EXPECT_EQ(c.valor, 0);
    EXPECT_EQ(c.descontoRateado, 5);
    EXPECT_EQ(c.despesasRateadas, 10);
    EXPECT_EQ(c.base, D("512.50")) << "the full value, no reduction";

    // The stored base is kept unless it is 0 or the recompute flag is set.
    Icms k = c;
    k.tipoTributacao = 2;
    k.base = D("123.45");
    k.atualizaBase = 0;
    k.valor = 9;
    k.calculaValor = 0;
    k.Calcula();
    EXPECT_EQ(k.base, D("123.45"));
    EXPECT_EQ(k.valor, 9) << "left alone without calculaValor";

    // Without the V > 0 condition: a zero item gets a base of freight only.
    Icms z;
    z.tipoTributacao = 0;
    z.frete = 3;
    z.Calcula();
    EXPECT_EQ(z.base, 3);
}

TEST(CalculaIcmsItemEntrada, Cst090Especial) {
    Icms c;
    c.tipoTributacao = 0;
    c.cst090 = 1;
    c.aliquota = 12;
    c.base = D("250.55"); // kept as given
    c.atualizaBase = 1;
    c.diferido = 50;
    c.valorMercadoria = 999;
    c.Calcula();
    EXPECT_EQ(c.base, D("250.55"));
    EXPECT_EQ(c.valor, D("15.035")); // R2(30.066) then the deferral, not rounded again
    EXPECT_EQ(c.aliquota, 12);
}

TEST(CalculaIcmsItemEntrada, ArredondaAMetadeDoCentavoEmDecimal) {
    // Exact halves of a cent go to the even neighbour; in binary they fall either side of it.
    const struct {
        const char *valor, *desconto, *rateado;
    } rateios[] = {
        {"9.40", "25", "0.24"},  // from 0.235
        {"40.20", "25", "1.00"}, // from 1.005
        {"47.20", "5", "0.24"},  // from 0.236
    };
    for (const auto& k : rateios) {
        Icms c;
        c.tipoTributacao = 2;
        c.valorMercadoria = D(k.valor);
        c.totalProdutos = 1000;
        c.descontoNota = D(k.desconto);
        c.Calcula();
        EXPECT_EQ(c.descontoRateado, D(k.rateado)) << k.valor;
    }

    const struct {
        const char *base, *aliquota, *diferido, *icms;
    } cst090[] = {
        {"5.75", "18", "0", "1.04"},         // from 1.035
        {"3.50", "17", "0", "0.60"},         // from 0.595
        {"9.75", "18", "0", "1.76"},         // from 1.755
        {"5.75", "18", "33.33", "0.693368"}, // the rounded 1.04 less a third, not rounded again
    };
    for (const auto& k : cst090) {
        Icms c;
        c.tipoTributacao = 0;
        c.cst090 = 1;
        c.base = D(k.base);
        c.aliquota = D(k.aliquota);
        c.diferido = D(k.diferido);
        c.Calcula();
        EXPECT_EQ(c.valor, D(k.icms)) << k.base << " " << k.aliquota;
    }
}

TEST(CalculaIcmsItemEntrada, BaseSemCalcularValor) {
    // Taxed with calculaValor 0: the base is recomputed and nothing is read from the database.
    const struct {
        const char *valor, *ipi, *frete, *reducao, *descontoItem;
        double naoConsidera, modalidade;
        const char *pauta, *base;
    } casos[] = {
        {"1000", "0", "0", "0", "0", 0, 3, "0", "990"},
        {"1000", "50", "20", "0", "0", 0, 3, "0", "1060"},
        {"1000", "0", "0", "33.33", "0", 0, 3, "0", "660.03"}, // 990 - R2(990 x 0.3333 = 329.967)
        {"1000", "0", "0", "0", "0", 1, 3, "0", "1000"},       // discount not considered
        {"900", "0", "0", "0", "100", 0, 3, "0", "990"},       // item discount added back to the value
        {"1000", "0", "0", "0", "0", 0, 1, "1500", "1490"},    // reference price
        {"1000", "0", "0", "0", "0", 0, 1, "0", "990"},        // reference price 0: the value
        {"1000", "0", "0", "0", "0", 0, 3, "1500", "990"},     // other modality: the value
        {"1000", "0", "0", "12.5", "0", 0, 3, "0", "866.25"},  // R2(123.75) exactly: no binary residue
    };
    for (const auto& k : casos) {
        Icms c;
        c.calculaValor = 0;
        c.valor = 77;
        c.valorMercadoria = D(k.valor);
        c.totalProdutos = 1000;
        c.descontoNota = 10;
        c.ipi = D(k.ipi);
        c.frete = D(k.frete);
        c.reducao = D(k.reducao);
        c.descontoItem = D(k.descontoItem);
        c.naoConsideraDesconto = k.naoConsidera;
        c.modalidade = k.modalidade;
        c.pauta = D(k.pauta);
        c.Calcula();
        EXPECT_EQ(c.base, D(k.base)) << k.valor << " " << k.reducao << " " << k.pauta;
        EXPECT_EQ(c.valor, 77);
        EXPECT_EQ(c.descontoRateado, 10);
    }
}

TEST(CalculaIcmsItemEntrada, SemTotalDeProdutosAvisaESegueSemRateio) {
    ui::ScriptedDialogs dialogs;
    for (const auto& [desconto, despesas] : {std::pair{10, 0}, std::pair{0, 5}}) {
        dialogs.Expect(kMsgRateioSemTotalProdutos);
        Icms c;
        c.tipoTributacao = 2;
        c.valorMercadoria = 100;
        c.totalProdutos = 0;
        c.descontoNota = desconto;
        c.despesasNota = despesas;
        EXPECT_NO_THROW(c.Calcula());
        ASSERT_FALSE(dialogs.Messages().isEmpty());
        EXPECT_EQ(dialogs.Messages().last().type, ui::mtWarning);
        EXPECT_EQ(c.descontoRateado, 0);
        EXPECT_EQ(c.despesasRateadas, 0);
        EXPECT_EQ(c.base, 100) << "the base without shares";
    }
    EXPECT_TRUE(dialogs.Verify().isEmpty()) << dialogs.Verify().join("; ").toStdString();

    // Nothing to apportion: no refusal.
    Icms c;
    c.tipoTributacao = 2;
    c.valorMercadoria = 100;
    c.Calcula();
    EXPECT_EQ(c.base, 100);
}

TEST(CalculaIcmsItemEntrada, SemTotalDeProdutosSemTela) {
    ui::HeadlessDialogs headless;
    Icms c;
    c.tipoTributacao = 2;
    c.valorMercadoria = 100;
    c.descontoNota = 10;
    EXPECT_THROW(c.Calcula(), ui::EDialogMessage);
}

namespace {

// An item row being edited, with the deferral edit bound to its ICMS_DIFERIDO.
struct ItemEmEdicao {
    db::MemDataSet item;
    db::DataSource fonte{nullptr, &item};
    ui::DBEdit edit;

    ItemEmEdicao() {
        item.AddField("ICMS_DIFERIDO", db::FieldType::Float);
        item.Open();
        item.Append();
        Diferido().SetAsFloat(40);
        edit.SetDataSource(&fonte);
        edit.SetDataField("ICMS_DIFERIDO");
    }
    db::Field& Diferido() { return item.FieldByName("ICMS_DIFERIDO"); }
};

} // namespace

TEST(HabilitaCampoDiferimento, PelaFlag) {
    ItemEmEdicao i;
    ASSERT_EQ(i.edit.Field(), &i.Diferido());

    HabilitaCampoDiferimento("", &i.edit, 1);
    EXPECT_TRUE(i.edit.isEnabled());
    EXPECT_EQ(i.edit.palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(i.Diferido().AsFloat(), 40);

    for (int flag : {0, 2, -1}) { // -1 without a code: nothing to read, disabled
        i.Diferido().SetAsFloat(40);
        HabilitaCampoDiferimento("", &i.edit, flag);
        EXPECT_FALSE(i.edit.isEnabled()) << flag;
        EXPECT_EQ(i.edit.palette().color(QPalette::Base), ui::ReadOnlyColor()) << flag;
        EXPECT_EQ(i.Diferido().AsFloat(), 0) << flag;
    }
}

// ---------------------------------------------------------------------------------------------
// With the database.

namespace {

// The tests commit invoices, operations and configuration: each works on a database of its own,
// through the shared connection the rules read with.
class FiscalDb : public testsupport::DbTest {
protected:
    FiscalDb() { UseOwnDatabase(); }

    // Invoice 1 with items 11, 12 and 13 of 333.33, 333.33 and 333.34.
    static void TresItens(const QString& descontos, const QString& despesas) {
        testsupport::ExecSql(
            QStringLiteral(
                "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_indice) "
                "VALUES (1, 1, 1);"
                "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada,"
                " valor_total, desconto_nota, despesas_acessorias) VALUES"
                " (11, 1, 333.33, %1, %2), (12, 1, 333.33, %1, %2), (13, 1, 333.34, %1, %2);")
                .arg(descontos, despesas));
    }
};

} // namespace

TEST_F(FiscalDb, RateioDoDescontoComResiduoNoMaiorItem) {
    TresItens(QStringLiteral("3.33"), QStringLiteral("0"));
    const struct {
        qint64 item;
        const char *valor, *desconto, *base, *icms;
    } casos[] = {
        {11, "333.33", "3.33", "330.00", "33.00"}, // not the largest: its own share only
        {12, "333.33", "3.33", "330.00", "33.00"},
        {13, "333.34", "3.34", "330.00", "33.00"}, // the largest takes the residue
    };
    for (const auto& k : casos) {
        Icms c;
        c.aliquota = 10;
        c.valorMercadoria = D(k.valor);
        c.totalProdutos = 1000;
        c.descontoNota = 10;
        c.ajustaRateio = 1;
        c.sequencialNota = core::Chave(1);
        c.sequencialItem = core::Chave(k.item);
        c.Calcula();
        EXPECT_EQ(c.descontoRateado, D(k.desconto)) << k.item;
        EXPECT_EQ(c.base, D(k.base)) << k.item;
        EXPECT_EQ(c.valor, D(k.icms)) << k.item;
    }

    // Without the adjustment every item keeps its own rounded share.
    Icms c;
    c.valorMercadoria = D("333.34");
    c.totalProdutos = 1000;
    c.descontoNota = 10;
    c.sequencialNota = core::Chave(1);
    c.sequencialItem = core::Chave(13);
    c.Calcula();
    EXPECT_EQ(c.descontoRateado, D("3.33"));
}

TEST_F(FiscalDb, RateioDasDespesasComResiduoNoMaiorItem) {
    TresItens(QStringLiteral("0"), QStringLiteral("6.67"));
    Decimal desconto = 0, despesas = D("6.67"); // R2(20 x 333.34 / 1000)
    AjustaRateioMaiorItem(desconto, despesas, core::Chave(1), core::Chave(13), 20, 0, D("333.34"));
    EXPECT_EQ(despesas, D("6.66")) << "20 - 2 x 6.67";
    EXPECT_EQ(desconto, 0);

    despesas = D("6.67");
    AjustaRateioMaiorItem(desconto, despesas, core::Chave(1), core::Chave(12), 20, 0, D("333.33"));
    EXPECT_EQ(despesas, D("6.67")) << "only the largest item takes the residue";
}

TEST_F(FiscalDb, RateioSemOutrosItensNaoAjusta) {
    testsupport::ExecSql(QStringLiteral(
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_indice) VALUES "
        "(2, 1, 1);"
        "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, valor_total)"
        " VALUES (21, 2, 100);"));
    Decimal desconto = D("3.33"), despesas = 0;
    AjustaRateioMaiorItem(desconto, despesas, core::Chave(2), core::Chave(21), 0, 10, 100);
    EXPECT_EQ(desconto, D("3.33"));
}

TEST_F(FiscalDb, TributadoComReducaoEDiferimento) {
    const struct {
        const char *valor, *reducao, *diferido, *base, *icms;
    } casos[] = {
        {"1000", "0", "0", "1000", "180"},
        {"1000", "33.33", "0", "666.70", "120.01"}, // R2(1000 - 333.30) and R2(120.006)
        {"1000", "0", "100", "1000", "0"},          // fully deferred
        {"1000", "0", "40", "1000", "108"},
        {"5.75", "0", "0", "5.75", "1.04"}, // R2(1.035): the half to the even cent
    };
    for (const auto& k : casos) {
        Icms c;
        c.valorMercadoria = D(k.valor);
        c.totalProdutos = D(k.valor);
        c.reducao = D(k.reducao);
        c.diferido = D(k.diferido);
        c.Calcula();
        EXPECT_EQ(c.base, D(k.base)) << k.reducao << " " << k.diferido;
        EXPECT_EQ(c.valor, D(k.icms)) << k.reducao << " " << k.diferido;
    }

    // A stored base is kept when the recompute flag is off; a zero base is always recomputed.
    Icms c;
    c.valorMercadoria = 1000;
    c.totalProdutos = 1000;
    c.base = 500;
    c.atualizaBase = 0;
    c.Calcula();
    EXPECT_EQ(c.base, 500);
    EXPECT_EQ(c.valor, 90);
}

TEST_F(FiscalDb, PaisComImpostoIncluido) {
    testsupport::ExecSql(QStringLiteral(
        "UPDATE xelpa.config_xelpa SET codigo_pais_empresa = 5860, moeda_nacional = 1;"
        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_indice) "
        "VALUES (1, 1, 1), (2, 1, 2), (3, 1, NULL);"));
    const struct {
        qint64 nota;
        const char *aliquota, *base, *diferido, *baseFinal, *icms;
        // With an amount the base is kept (not recomputed from the amount); without, the base is
        // recomputed from the amount `base`, which includes the tax.
        const char* montante = nullptr;
    } casos[] = {
        {1, "10", "1100.00", "0", "1000", "100"},     // national currency, whole units
        {1, "10", "1000.55", "0", "910", "91"},       // 1001 / 11 = 91
        {2, "10", "1000.55", "0", "909.59", "90.96"}, // other currency: cents
        {3, "10", "1000.55", "0", "909.59", "90.96"}, // no currency: cents
        {1, "0", "1100.40", "0", "1100", "0"},        // rate 0: no tax, base still rounded
        {1, "10", "1100.00", "100", "1000", "0"},     // deferral after the split
        {1, "10", "1100.50", "0", "1000", "100"},     // base 1100.5 to the even unit: 1100
        {1, "10", "1101.50", "0", "1002", "100"},     // base 1101.5 to the even unit: 1102
        // A kept base already excludes the tax: the tax is the rate on it and the base stays.
        {1, "10", "100000", "0", "100000", "10000", "110000"},
    };
    for (const auto& k : casos) {
        Icms c;
        c.aliquota = D(k.aliquota);
        c.base = D(k.base);
        c.atualizaBase = k.montante ? 0 : 1;
        c.valorMercadoria = D(k.montante ? k.montante : k.base);
        c.totalProdutos = c.valorMercadoria;
        c.sequencialNota = core::Chave(k.nota);
        c.diferido = D(k.diferido);
        c.Calcula();
        EXPECT_EQ(c.base, D(k.baseFinal)) << k.nota << " " << k.base;
        EXPECT_EQ(c.valor, D(k.icms)) << k.nota << " " << k.base;
    }
}

TEST_F(FiscalDb, OperacaoStDief) {
    testsupport::ExecSql(QStringLiteral(
        "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, tipo_natureza, operacao_st_dief,"
        " operacao_st_dief_sem) VALUES (1102, 'DE', 'COM', 'SEM'), (2102, 'FE', 'COM2', 'SEM2'),"
        " (3102, 'EI', 'COM3', 'SEM3');"));
    const struct {
        const char* tipos;
        qint64 codigo;
        const char* imposto;
        QVariant esperado;
    } casos[] = {
        {"'DE','FE'", 1102, "0", "SEM"},
        {"'DE','FE'", 1102, "12.5", "COM"},
        {"'DE','FE'", 2102, "1", "COM2"},
        {"'DE', 'FE'", 2102, "0", "SEM2"},
        {"'DE','FE'", 3102, "0", QVariant()},
        {"'EI'", 3102, "0", "SEM3"},
        {"'DE','FE'", 9999, "0", QVariant()},
        {"'DE','FE'", 1102, "0.00000000000000000000000000000000000001", "COM"},
    };
    for (const auto& k : casos) {
        QVariant r = QStringLiteral("lixo");
        BuscaOperacaoStDief(k.tipos, r, core::Chave(k.codigo), D(k.imposto));
        EXPECT_EQ(r.isValid(), k.esperado.isValid()) << k.tipos << " " << k.codigo;
        if (k.esperado.isValid()) {
            EXPECT_EQ(r.toString(), k.esperado.toString()) << k.tipos << " " << k.codigo;
        }
    }
    // The kinds are values, never SQL text.
    for (const char* lista : {"'DE') OR (1=1", "DE", "", "'DE',", "'DE' 'FE'"}) {
        QVariant r;
        EXPECT_THROW(BuscaOperacaoStDief(lista, r, core::Chave(3102), 0), core::Exception) << lista;
    }
    QVariant r;
    BuscaOperacaoStDief("'x'' OR ''1''=''1'", r, core::Chave(3102), 0);
    EXPECT_FALSE(r.isValid());
}

TEST_F(FiscalDb, DiferimentoPeloCodigo) {
    testsupport::ExecSql(QStringLiteral(
        "INSERT INTO xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, diferimento) VALUES"
        " ('051', 1), ('000', 0), ('090', NULL);"));
    ItemEmEdicao i;

    HabilitaCampoDiferimento("051", &i.edit, -1);
    EXPECT_TRUE(i.edit.isEnabled());
    EXPECT_EQ(i.Diferido().AsFloat(), 40);

    HabilitaCampoDiferimento("000", &i.edit, -1);
    EXPECT_FALSE(i.edit.isEnabled());
    EXPECT_EQ(i.Diferido().AsFloat(), 0);

    HabilitaCampoDiferimento("000", &i.edit, 1); // a known flag is not read again
    EXPECT_TRUE(i.edit.isEnabled());

    EXPECT_THROW(HabilitaCampoDiferimento("090", &i.edit, -1), EConvertError); // null flag
    EXPECT_THROW(HabilitaCampoDiferimento("999", &i.edit, -1), EConvertError); // no row
}

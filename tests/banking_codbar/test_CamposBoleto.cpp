// A slip's code cut into a modality row by its bank's field map, and the grid of those fields.

#include "banking/CamposBoleto/CamposBoleto.h"
#include "platform/db/Query.h"
#include "support/DbFixture.h"

#include <QLocale>

using namespace banking;
using codbar::TipoLayout;

namespace {

// Bar-code type 990001 (bank 237, the default one): a bar-code map and a typed-line map.
// Type 990002 maps a column the row does not have; type 990003 has no map.
class CamposBoletoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        Sql("INSERT INTO xelpa_fin.tipo_codbar VALUES (990001, 990237, 'Boleto', 1), (990002, 990237, "
            "'Outro', 0), "
            "(990003, 990341, 'Sem mapa', 1), (990004, 990399, 'Sem padrão', 0)");
        Sql("INSERT INTO xelpa_fin.config_boleto VALUES "
            "(990101, 990001, 990237, 0, 1, 'Banco', 'CODIGO_BANCO', 1, 3),"
            "(990102, 990001, 990237, 0, 2, 'Valor', 'VALOR_DOCUMENTO', 10, 10),"
            "(990103, 990001, 990237, 0, 3, 'Campo livre', 'CAMPO_LIVRE', 20, 5),"
            "(990104, 990001, 990237, 0, 4, 'Campo livre', 'CAMPO_LIVRE', 25, 20),"
            "(990105, 990001, 990237, 0, 5, 'Fator', 'FATOR_VENCIMENTO', 6, 4),"
            "(990111, 990001, 990237, 1, 1, 'Nosso número', 'NOSSO_NUMERO', 11, 10),"
            "(990201, 990002, 990237, 0, 1, 'Campo livre', 'CAMPO_LIVRE', 20, 25),"
            "(990202, 990002, 990237, 0, 2, 'Inexistente', 'NAO_EXISTE', 1, 3)");
        m_linha = std::make_unique<db::Query>(nullptr, &Db());
        m_linha->SQL().Add(QStringLiteral("SELECT * FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE WHERE 1 = 0"));
        m_linha->Open();
        m_linha->Append();
        Poe("ID_TIPO_CODBAR", 990001);
    }

    db::DataSet& Linha() { return *m_linha; }
    db::Field& Campo(const char* nome) { return m_linha->FieldByName(QLatin1String(nome)); }
    void Poe(const char* nome, const QVariant& valor) { Campo(nome).SetValue(valor); }
    // The columns the maps write, as text ("null" for Null).
    QString Foto() {
        QStringList partes;
        for (const char* nome :
             {"CODIGO_BANCO", "VALOR_DOCUMENTO", "CAMPO_LIVRE", "FATOR_VENCIMENTO", "NOSSO_NUMERO"})
            partes << (Campo(nome).IsNull() ? QStringLiteral("null") : Campo(nome).AsString());
        return partes.join(u'|');
    }
    QStringList Grade(const CamposBoletoModel& grade) {
        QStringList linhas;
        for (const auto& l : grade.Linhas())
            linhas << l.descricao + u'=' + l.valor;
        return linhas;
    }

    // Positions 10-19 hold 0000012345; 20-44 the free field.
    const QString kCodigo = QStringLiteral("23795123400000123451234060000001234500123450");
    std::unique_ptr<db::Query> m_linha;
    CamposBoletoModel m_grade;
};

} // namespace

TEST_F(CamposBoletoTest, CortaOCodigoNaLinha) {
    ASSERT_EQ(kCodigo.size(), 44);
    Poe("CAMPO_LIVRE", "antes");
    Poe("NOSSO_NUMERO", "fica");
    SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
    // Value exact in cents, the free field's two pieces joined; the typed-line map is not used.
    EXPECT_EQ(Foto(), "237|123.45|1234060000001234500123450|1234|fica");
    EXPECT_EQ(Campo("VALOR_DOCUMENTO").AsBCD(), core::Decimal::FromString("123.45"));
    EXPECT_EQ(Grade(m_grade), QStringList({"Banco=237", "Valor=123.45",
                                           "Campo livre=1234060000001234500123450", "Fator=1234"}));
    EXPECT_TRUE(m_grade.Aberta());

    // The typed-line map counts positions in the line.
    SetarCodBarraBoleto(Linha(), QStringLiteral("23791234056000000123445001234504199990000123456"),
                        TipoLayout::LinhaDigitavel, m_grade);
    EXPECT_EQ(Campo("NOSSO_NUMERO").AsString(), "6000000123");
    EXPECT_EQ(Grade(m_grade), QStringList({"Nosso número=6000000123"}));
}

TEST_F(CamposBoletoTest, ValorIndependeDoLocal) {
    // Thousands and decimal separators of the machine's locale play no part.
    const QString milhar = QStringLiteral("23795123400001234561234060000001234500123450");
    const QLocale antes;
    for (const QLocale::Language lingua : {QLocale::English, QLocale::German}) {
        QLocale::setDefault(QLocale(lingua));
        core::Decimal valor;
        QStringList grade;
        try {
            SetarCodBarraBoleto(Linha(), milhar, TipoLayout::CodigoBarra, m_grade);
            valor = Campo("VALOR_DOCUMENTO").AsBCD();
            grade = Grade(m_grade);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        QLocale::setDefault(antes);
        EXPECT_EQ(valor, core::Decimal::FromString("1234.56")) << lingua;
        EXPECT_TRUE(grade.contains("Valor=1234.56")) << grade.join(',').toStdString();
    }
}

TEST_F(CamposBoletoTest, CodigoCurtoNaoEscreveNada) {
    Sql("UPDATE xelpa_fin.config_boleto SET tamanho = 23 WHERE sequencial_config_boleto = 990104"); // to 47
    Poe("VALOR_DOCUMENTO", QVariant::fromValue(core::Decimal::FromString("9.99")));
    Poe("CAMPO_LIVRE", "antes");
    const QString antes = Foto();
    try {
        SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
        ADD_FAILURE() << "a 44-character code cut by a map to position 47";
    } catch (const codbar::CodigoRecusado& e) {
        EXPECT_TRUE(e.Message().contains(
            "até a posição 47 e o código de barras informado possui apenas 44 posições."))
            << e.Message().toStdString();
    }
    EXPECT_EQ(Foto(), antes);
    // The grid is rebuilt from the row as it was.
    EXPECT_EQ(Grade(m_grade), QStringList({"Banco=", "Valor=9.99", "Campo livre=antes", "Fator="}));
}

TEST_F(CamposBoletoTest, ErroDeConversaoDeixaALinhaComoEstava) {
    Poe("CAMPO_LIVRE", "antes");
    Poe("VALOR_DOCUMENTO", QVariant::fromValue(core::Decimal::FromString("9.99")));
    const QString antes = Foto();
    // Letters where the value is: refused before anything is written.
    const QString letras = QStringLiteral("2379512340000ABC3451234060000001234500123450");
    EXPECT_THROW(SetarCodBarraBoleto(Linha(), letras, TipoLayout::CodigoBarra, m_grade),
                 codbar::CodigoRecusado);
    EXPECT_EQ(Foto(), antes);

    // A column's own rule refusing its value puts back what was written before it.
    core::ScopedEventHandle regra = Campo("FATOR_VENCIMENTO").OnValidate += [](db::Field&) {
        throw core::Exception(QStringLiteral("fator recusado"));
    };
    EXPECT_THROW(SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade), core::Exception);
    EXPECT_EQ(Foto(), antes);
    regra.Remove();

    // A map naming a column the row lacks writes nothing.
    Poe("ID_TIPO_CODBAR", 990002);
    try {
        SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
        ADD_FAILURE() << "a map naming NAO_EXISTE";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains("NAO_EXISTE")) << e.Message().toStdString();
    }
    EXPECT_EQ(Foto(), antes);
}

TEST_F(CamposBoletoTest, TextoVazioOuExclamacaoNaoFazNada) {
    SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
    const QStringList grade = Grade(m_grade);
    Poe("CAMPO_LIVRE", "mudou");
    const QString antes = Foto();
    for (const QString& texto : {QString(), QStringLiteral("!")}) {
        SetarCodBarraBoleto(Linha(), texto, TipoLayout::CodigoBarra, m_grade);
        EXPECT_EQ(Foto(), antes) << texto.toStdString();
        EXPECT_EQ(Grade(m_grade), grade) << "the grid is not rebuilt";
    }
}

TEST_F(CamposBoletoTest, SemMapaOuSemTipo) {
    Poe("CAMPO_LIVRE", "antes");
    for (const QVariant& tipo : {QVariant(990003), QVariant()}) {
        Poe("ID_TIPO_CODBAR", tipo);
        m_grade.MontaGridCamposBoleto(Linha(), TipoLayout::CodigoBarra);
        SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
        EXPECT_EQ(Campo("CAMPO_LIVRE").AsString(), "antes");
        EXPECT_FALSE(m_grade.Aberta());
        EXPECT_EQ(m_grade.rowCount(), 0);
    }
}

TEST_F(CamposBoletoTest, GradeMostraOsValores) {
    const struct {
        QVariant valor;
        const char* texto;
    } valores[] = {
        {QVariant::fromValue(core::Decimal::FromString("12.5")), "12.5"},
        {QVariant::fromValue(core::Decimal::FromString("12")), "12"},
        {QVariant::fromValue(core::Decimal::FromString("12.00")), "12"},
        {QVariant(), ""},
    };
    for (const auto& v : valores) {
        Poe("VALOR_DOCUMENTO", v.valor);
        Poe("CAMPO_LIVRE", "D'Ávila");
        m_grade.MontaGridCamposBoleto(Linha(), TipoLayout::CodigoBarra);
        EXPECT_EQ(Grade(m_grade), QStringList({"Banco=", QStringLiteral("Valor=") + v.texto,
                                               "Campo livre=D'Ávila", "Fator="}));
    }
    // The model shows the three columns, and only the value can be typed.
    EXPECT_EQ(m_grade.columnCount(), 3);
    EXPECT_EQ(m_grade.data(m_grade.index(2, CamposBoletoModel::NOME_CAMPO)).toString(), "CAMPO_LIVRE");
    EXPECT_TRUE(m_grade.flags(m_grade.index(1, CamposBoletoModel::VALOR_CAMPO)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m_grade.flags(m_grade.index(1, CamposBoletoModel::DESCRICAO_CAMPO)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m_grade.insertRows(0, 1));
}

TEST_F(CamposBoletoTest, ValoresDaGradeVoltamParaALinha) {
    SetarCodBarraBoleto(Linha(), kCodigo, TipoLayout::CodigoBarra, m_grade);
    const auto valor = m_grade.index(1, CamposBoletoModel::VALOR_CAMPO);
    const auto livre = m_grade.index(2, CamposBoletoModel::VALOR_CAMPO);
    ASSERT_TRUE(m_grade.setData(valor, "12,5"));
    ASSERT_TRUE(m_grade.setData(livre, "corrigido"));

    // One line: only its column.
    m_grade.SetaValorCampoBoleto(Linha(), 1);
    EXPECT_EQ(Foto(), "237|12.5|1234060000001234500123450|1234|null");
    // Every line; a blank value is Null.
    m_grade.setData(m_grade.index(3, CamposBoletoModel::VALOR_CAMPO), " ");
    m_grade.SetaValorCampoBoleto(Linha());
    EXPECT_EQ(Foto(), "237|12.5|corrigido|null|null");

    // A value its column cannot hold: refused, nothing of the other lines written either.
    m_grade.setData(livre, "outro");
    m_grade.setData(valor, "doze");
    EXPECT_THROW(m_grade.SetaValorCampoBoleto(Linha()), db::TypedTextError);
    EXPECT_EQ(Foto(), "237|12.5|corrigido|null|null");

    // A row that is not being edited takes nothing.
    m_grade.setData(valor, "13");
    Linha().Cancel();
    m_grade.SetaValorCampoBoleto(Linha());
    EXPECT_EQ(Linha().State(), db::DataSetState::Browse);
}

TEST_F(CamposBoletoTest, TipoCodBarPadrao) {
    EXPECT_EQ(TipoCodBarPadrao(990237), 990001);
    EXPECT_EQ(TipoCodBarPadrao(990341), 990003);
    EXPECT_EQ(TipoCodBarPadrao(990399), 0) << "no default type";
    EXPECT_EQ(TipoCodBarPadrao(990999), 0) << "no type at all";
}

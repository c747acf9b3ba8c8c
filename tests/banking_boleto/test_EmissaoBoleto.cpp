// A title's slip issued on the test database: its our number drawn by the stored routine, the PDF
// read back as words and as a picture whose bars decode to the slip's bar code, and the slip row
// stored with the title's typed line in one unit of work.

#include "banking/boleto/EmissaoBoleto.h"

#include "support/DbFixture.h"
#include "support/PdfText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace boleto;

namespace {

// The digits of an Interleaved 2 of 5 code read from one row of a picture: runs of dark and light
// pixels, each narrow or wide by a threshold half way between the narrowest and the widest run;
// the start (4 narrow) and stop (wide, narrow, narrow) patterns are checked. '' when the row is no
// such code.
QString LeI25(const QImage& img, int y) {
    std::vector<int> runs;
    int x = 0;
    while (x < img.width() && qGray(img.pixel(x, y)) > 128)
        ++x;
    bool escuro = true;
    int inicio = x;
    for (; x < img.width(); ++x) {
        const bool e = qGray(img.pixel(x, y)) <= 128;
        if (e != escuro) {
            runs.push_back(x - inicio);
            inicio = x;
            escuro = e;
        }
    }
    if (escuro) // a trailing light run is the margin
        runs.push_back(x - inicio);
    if (runs.size() < 7 || (runs.size() - 7) % 10 != 0)
        return {};
    const auto [mn, mx] = std::minmax_element(runs.begin(), runs.end());
    const double limite = (*mn + *mx) / 2.0;
    const auto largo = [&](size_t i) {
        return runs[i] > limite;
    };
    for (size_t i = 0; i < 4; ++i)
        if (largo(i))
            return {};
    const size_t fim = runs.size() - 3;
    if (!largo(fim) || largo(fim + 1) || largo(fim + 2))
        return {};
    static const char* padroes[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                    "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
    const auto digito = [&](size_t primeiro) -> int {
        QString p;
        for (size_t k = 0; k < 5; ++k)
            p += largo(primeiro + 2 * k) ? u'w' : u'n';
        for (int d = 0; d < 10; ++d)
            if (p == QLatin1String(padroes[d]))
                return d;
        return -1;
    };
    QString digitos;
    for (size_t i = 4; i < fim; i += 10) {
        const int barras = digito(i), espacos = digito(i + 1);
        if (barras < 0 || espacos < 0)
            return {};
        digitos += QString::number(barras) + QString::number(espacos);
    }
    return digitos;
}

class EmissaoBoletoTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        Db().StartTransaction(); // the fixture rolls the rows back
        Sql("INSERT INTO xelpa_fin.banco (codigo_banco, nome, observacao_boleto) VALUES (237, 'Bradesco', "
            "'Obs do banco.') "
            "ON CONFLICT (codigo_banco) DO UPDATE SET observacao_boleto = excluded.observacao_boleto");
        Sql("INSERT INTO xelpa_fin.agencia (sequencial_agencia, codigo_banco, codigo_agencia, "
            "digito_agencia) "
            "VALUES (990001, 237, '1234', '5')");
        Sql("INSERT INTO xelpa_fin.conta_corrente (sequencial_conta_corrente, sequencial_agencia, "
            "numero_conta, digito, "
            "numero_boleto, observacao_boleto, utiliza_observacao_boleto, gerar_obs_padrao_variaveis) VALUES "
            "(990011, 990001, '12345', '6', 41, 'Pedido <numero pedido>, cliente <codigo cliente>. Multa de "
            "<multa>%.', 1, 0)");
        Sql("INSERT INTO xelpa_fin.titulo_receber (sequencial_titulo_receber, codigo_cliente, "
            "codigo_representante, "
            "numero_titulo, valor, seq_conta_corrente_default) VALUES (990101, 15, 7, '4321/1', 1234.56, "
            "990011)");
        m_titulo = Valores(QVariantHash{
            {"SEQUENCIAL_TITULO_RECEBER", 990101},
            {"CODIGO_BANCO", 237},
            {"SEQ_CONTA_CORRENTE_DEFAULT", 990011},
            {"CONTA_CORRENTE_DEFAULT", "12345"},
            {"DIGITO_CONTA_CORRENTE_DEFAULT", "6"},
            {"NUMERO_TITULO", "4321/1"},
            {"DATA_EMISSAO", QDate(2026, 12, 1)},
            {"DATA_VENCIMENTO", QDate(2026, 12, 31)},
            {"VALOR", QVariant::fromValue(core::Decimal::FromString("1234.56"))},
            {"MULTA", QVariant::fromValue(core::Decimal::FromString("2"))},
            {"CODIGO_CEDENTE", "1234567"},
            {"CARTEIRA", "09"},
            {"NOME_CLIENTE", "Frigorífico Cliente Ltda"},
            {"TIPO_INSCRICAO", "J"},
            {"CNPJ_CLIENTE", "12.345.678/0001-95"},
            {"ENDERECO", "Rua das Palmeiras, 100"},
            {"BAIRRO", "Centro"},
            {"CIDADE", "Chapecó"},
            {"UF", "SC"},
            {"CEP", "89800000"},
        });
        m_contexto.cedente =
            Valores(QVariantHash{{"CEDENTE", "Empresa Cedente SA"}, {"CGC", "11.222.333/0001-81"}});
    }

    Valores m_titulo;
    ContextoEmissao m_contexto;
};

TEST_F(EmissaoBoletoTest, NossoNumeroPelaRotinaEMantidoNaSegunda) {
    EXPECT_EQ(GerarNossoNumero(990101), QStringLiteral("42"));
    EXPECT_EQ(GerarNossoNumero(990101), QStringLiteral("42"));
    EXPECT_EQ(
        Scalar("SELECT numero_boleto FROM xelpa_fin.conta_corrente WHERE sequencial_conta_corrente = 990011"),
        QStringLiteral("42"));
}

TEST_F(EmissaoBoletoTest, PdfGravadoComLinhaDigitavelEBarrasLegiveis) {
    const BoletoEmitido e = EmiteBoleto(m_titulo, m_contexto, "A", QString());
    const QString codigo = e.preenchido.titulo.CodigoBarra().Codigo;

    // Stored: the PDF's bytes, its lines and the title's typed line.
    QFile f(e.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(Scalar("SELECT md5(boleto_impresso) FROM xelpa_fin.titulo_receber_boleto WHERE "
                     "sequencial_titulo_receber = 990101"),
              QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(
        Scalar(
            "SELECT linha_instrucao_1 || '|' || linha_instrucao_2 || '|' || coalesce(linha_instrucao_3, '') "
            "FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990101"),
        QStringLiteral("Pedido , cliente 15.|Multa de 2,00%.|"));
    EXPECT_EQ(Scalar("SELECT valor_boleto || origem || nome_arquivo FROM xelpa_fin.titulo_receber_boleto "
                     "WHERE sequencial_titulo_receber = 990101"),
              QStringLiteral("1234.56A") + QFileInfo(e.arquivo).fileName());
    EXPECT_EQ(Scalar("SELECT linha_digitavel_boleto FROM xelpa_fin.titulo_receber WHERE "
                     "sequencial_titulo_receber = 990101"),
              e.linhaDigitavel);
    EXPECT_TRUE(ExisteBoletoGerado(990101));
    // Wallet 09, our number 42, agency 1234, account 12345.
    EXPECT_EQ(codigo.mid(19), QStringLiteral("1234090000000004200123450"));

    // The words: typed line, amounts with Brazilian separators, nothing cut.
    const auto paginas = testsupport::ReadPdf(e.arquivo);
    ASSERT_EQ(paginas.size(), 1u);
    const QString texto = paginas[0].text();
    for (const QString& grupo : e.linhaDigitavel.split(u' '))
        EXPECT_TRUE(texto.contains(grupo)) << grupo.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,56")));
    EXPECT_TRUE(texto.contains(QStringLiteral("31/12/2026")));
    EXPECT_TRUE(texto.contains(QStringLiteral("09/00000000042-")));
    EXPECT_FALSE(texto.contains(QChar(0x2026))) << "a text was cut: " << texto.toStdString();
    for (const auto& w : paginas[0].words)
        EXPECT_TRUE(QRectF(QPointF(0, 0), paginas[0].size).contains(w.box)) << w.text.toStdString();

    // The picture: a row through the bars decodes to the slip's bar code.
    QTemporaryDir dir;
    const QString png = dir.filePath("boleto");
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "300", "-png", "-singlefile", e.arquivo, png}), 0);
    const QImage img(png + ".png");
    ASSERT_FALSE(img.isNull());
    QString lido;
    for (int y = img.height() - 1; y >= 0 && lido.isEmpty(); --y)
        lido = LeI25(img, y);
    EXPECT_EQ(lido, codigo);
    QFile::remove(e.arquivo);
}

TEST_F(EmissaoBoletoTest, GravacaoTodaOuNada) {
    const QString arquivo = QDir(QDir::tempPath()).filePath("bs_boleto_teste.pdf");
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 teste");
    }
    // A typed line the title cannot hold: the slip row written before it goes too.
    EXPECT_ANY_THROW(GravarBoleto(arquivo, "A", 990101, core::Decimal(10), QString(), QString(60, u'1'), {},
                                  QString(), {}));
    EXPECT_EQ(
        Conta(
            "SELECT count(*) FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990101"),
        0);
    EXPECT_TRUE(GravarBoleto(arquivo, "M", 990101, core::Decimal(10), "Reemissão", "123", {"a"}, QString(),
                             {"a", "b"}));
    EXPECT_EQ(
        Scalar(
            "SELECT linha_instrucao_1 || mensagem_completa || justificativa || (linha_instrucao_2 IS NULL) "
            "FROM xelpa_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 990101"),
        QStringLiteral("aa\nbReemissãotrue"));
    QFile::remove(arquivo);
}

} // namespace

// The expedition layout file: the six formats byte for byte, the column rules, the data query's
// names, and the send with its notifications.

#include "ExpedicaoFixture.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QTemporaryDir>

namespace expedicaoteste {
namespace {

namespace ex = edocs::expedicao;

const std::vector<std::pair<QString, QString>> kCampos = {
    {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("999999")},
    {QStringLiteral("NOME_DEST"), QStringLiteral("XXXXXXXXXX")},
    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("9990,00")},
    {QStringLiteral("PESO_LIQUIDO"), QStringLiteral("9990,00")},
    {QStringLiteral("DATA_EMISSAO"), QStringLiteral("yyyy-mm-dd")},
    {QStringLiteral("TEXTO_FIXO_1"), QStringLiteral("ABC;DEF|G,H")},
    {QStringLiteral("DATA_SAIDA_ENTRADA"), QStringLiteral("HH24:MI")},
};

// Reads in binary mode, without QIODevice::Text, so the CR LF line ends are compared as stored. A
// missing file fails the test here by name and returns empty bytes.
QByteArray Golden(const QString& nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/edocs_expedicao/") + nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

// Runs the layout through the same steps for each test: read its fields, build and open the data
// query, write the file, read it back.
class ArquivoExpedicaoTest : public ExpedicaoTest {
protected:
    // Writes the invoice's file with layout 1 and returns its bytes; `escrito` tells whether a file
    // was written at all.
    QByteArray Escreve(double idNota, bool* escrito = nullptr, QString* contexto = nullptr) {
        // Layout and format are read from the database on each call, so a test can change the
        // layout row between two calls and see the effect.
        const std::vector<ex::CampoLayout> campos = ex::CamposLayout(core::Chave(1));
        db::Query dados;
        dados.SQL().Add(ex::SqlDadosExpedicao(campos));
        dados.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsFloat(idNota);
        dados.Open();
        // The folder and its file are removed when this object goes out of scope, so the bytes
        // have to be read before the return.
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("saida"));
        QString ctx;
        // Both branches are lvalues of the same type, so the caller's own string is passed and
        // keeps its text even when this call throws.
        const bool ok = ex::GravarArquivo(dados, ex::FormatoLayout(core::Chave(1)), campos, arquivo,
                                          contexto ? *contexto : ctx);
        // Reached only when GravarArquivo returns; after an exception the caller's flag keeps its
        // earlier value.
        if (escrito)
            *escrito = ok;
        QFile f(arquivo);
        // Without a file the result is empty, the same as for an empty file, which is why the flag
        // is reported separately.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
};

TEST_F(ArquivoExpedicaoTest, EachFormatMatchesItsGoldenFile) {
    const std::vector<std::pair<QString, QString>> casos = {
        {QStringLiteral("F"), QStringLiteral("EXPEDICAO_F.txt")},
        {QStringLiteral("P"), QStringLiteral("EXPEDICAO_P.txt")},
        {QStringLiteral("T"), QStringLiteral("EXPEDICAO_T.txt")},
        {QStringLiteral("I"), QStringLiteral("EXPEDICAO_I.txt")},
        {QStringLiteral("E"), QStringLiteral("EXPEDICAO_E.csv")},
        {QStringLiteral("J"), QStringLiteral("EXPEDICAO_J.json")},
    };
    Layout(1, QStringLiteral("F"), kCampos);
    // The fields are inserted once and only the letter changes, so differences between the golden
    // files come from the format alone. The UPDATE needs no WHERE because the table holds just
    // layout 1.
    for (const auto& [letra, golden] : casos) {
        Sql(QStringLiteral("UPDATE xelpa_ven.layout_arquivo_exp_rec SET formato = '%1'").arg(letra));
        EXPECT_EQ(Escreve(7001), Golden(golden)) << letra.toStdString();
    }
}

TEST_F(ArquivoExpedicaoTest, FixedWidthPadsAndCutsTextsToTheFormatLength) {
    Layout(1, QStringLiteral("F"), {{QStringLiteral("NOME_DEST"), QStringLiteral("XXXXXXXXXX")}});
    // The mask has ten characters: ABC gets seven blanks, and the twelve-character name of invoice
    // 7002 loses its last two, K and L.
    EXPECT_EQ(Escreve(7001), QByteArray("ABC       \r\n"));
    EXPECT_EQ(Escreve(7002), QByteArray("ABCDEFGHIJ\r\n"));
}

TEST_F(ArquivoExpedicaoTest, NullNumberInANineMaskIsOneBlankOnlyInFixedWidth) {
    Layout(1, QStringLiteral("F"),
           {{QStringLiteral("PESO_LIQUIDO"), QStringLiteral("9990,00")},
            {QStringLiteral("VALOR_TOTAL"), QStringLiteral("9990,00")}});
    // The Null weight comes first and 12.5 second. In F the Null is a single blank, not padded to
    // the seven characters of the mask; in the separated formats it is empty. T writes 12.50 with
    // a point because its separator is the comma. E adds a title line, where \xed is the single
    // Latin-1 byte for the accented i.
    const std::vector<std::pair<QString, QByteArray>> casos = {
        {QStringLiteral("F"), " 12,50\r\n"},
        {QStringLiteral("P"), ";12,50\r\n"},
        {QStringLiteral("T"), ",12.50\r\n"},
        {QStringLiteral("I"), "|12,50\r\n"},
        {QStringLiteral("E"), "Peso L\xedquido;Valor Total\r\n;12,50\r\n"},
    };
    for (const auto& [letra, esperado] : casos) {
        Sql(QStringLiteral("UPDATE xelpa_ven.layout_arquivo_exp_rec SET formato = '%1'").arg(letra));
        EXPECT_EQ(Escreve(7001), esperado) << letra.toStdString();
    }
}

TEST_F(ArquivoExpedicaoTest, UnknownLetterWritesNoFile) {
    // The lower-case t shows that letters are matched by case, since T is a valid format.
    for (const QString& letra : {QStringLiteral("t"), QStringLiteral("X"), QString()}) {
        // Each pass inserts layout 1 again, so the rows of the previous pass are removed first.
        Sql(QStringLiteral("DELETE FROM xelpa_ven.layout_exp_rec_campos"));
        Sql(QStringLiteral("DELETE FROM xelpa_ven.layout_arquivo_exp_rec"));
        Layout(1, letra, kCampos);
        // Starts as true so that the false checked below can only come from GravarArquivo.
        bool escrito = true;
        EXPECT_TRUE(Escreve(7001, &escrito).isEmpty()) << letra.toStdString();
        EXPECT_FALSE(escrito);
    }
}

TEST_F(ArquivoExpedicaoTest, AFailingColumnIsNamedByPositionAndTitle) {
    // A text column under a number mask cannot be formatted.
    Layout(1, QStringLiteral("E"),
           {{QStringLiteral("VALOR_TOTAL"), QStringLiteral("9990,00")},
            {QStringLiteral("NOME_DEST"), QStringLiteral("999")}});
    // The first column formats without error, so the position has to advance to 2, counted from 1,
    // before the failure. The text uses the column's title, not its field name NOME_DEST.
    QString contexto;
    EXPECT_THROW(Escreve(7001, nullptr, &contexto), db::DatabaseError);
    EXPECT_EQ(contexto, QStringLiteral("2 - Destinatário"));
}

TEST_F(ArquivoExpedicaoTest, NumberAndDateMasks) {
    // The mask sets the decimal sign and the number of decimals: 12.5 becomes 12,50 here and 12.50
    // with a point in the mask. A 9 drops a leading zero while a 0 keeps it, so 42 under six zeros
    // gives 000042.
    EXPECT_EQ(ex::FormataNumeroMascara(QStringLiteral("9990,00"), QStringLiteral("12.5")),
              QStringLiteral("12,50"));
    EXPECT_EQ(ex::FormataNumeroMascara(QStringLiteral("9990.00"), QStringLiteral("12.5")),
              QStringLiteral("12.50"));
    EXPECT_EQ(ex::FormataNumeroMascara(QStringLiteral("000000"), QStringLiteral("42")),
              QStringLiteral("000042"));
    // A Null stays empty here; the single blank seen in the fixed-width file is not added by this
    // function.
    EXPECT_EQ(ex::FormataNumeroMascara(QStringLiteral("9990,00"), QVariant()), QString());
    EXPECT_EQ(ex::FormataDataMascara(QStringLiteral("15/01/2025 08:30:00"), QStringLiteral("HH24:MI")),
              QStringLiteral("08:30"));
    // An empty text is still filled to the length of the mask, four blanks for XXXX.
    EXPECT_EQ(ex::CompletarComEspacos(QStringLiteral("XXXX"), QString()), QStringLiteral("    "));
    // The eleven digits fill the nines from the left and the points and hyphen are inserted
    // between them.
    EXPECT_EQ(ex::FormatMaskText(QStringLiteral("999.999.999-99;0;_"), QStringLiteral("12345678901")),
              QStringLiteral("123.456.789-01"));
    // With two digits for four places the literal hyphen still appears, and the missing places
    // come out as blanks, not as the underscore named in the mask.
    EXPECT_EQ(ex::FormatMaskText(QStringLiteral("99-99;0;_"), QStringLiteral("12")), QStringLiteral("12-  "));
}

// Only catalogued fields reach the data query, and a title is always one quoted name.
TEST_F(ArquivoExpedicaoTest, LayoutTextsNeverBecomeSql) {
    // The second entry is not a catalogued field and is dropped, leaving two of three. The third
    // is in lower case and is accepted, keeping its spelling.
    Layout(1, QStringLiteral("T"),
           {{QStringLiteral("NOME_DEST"), QStringLiteral("XXXXXXXXXX")},
            {QStringLiteral("(SELECT current_user)"), QStringLiteral("X")},
            {QStringLiteral("codigo_empresa"), QStringLiteral("9999")}});
    const std::vector<ex::CampoLayout> campos = ex::CamposLayout(core::Chave(1));
    ASSERT_EQ(campos.size(), 2u);
    EXPECT_EQ(campos[1].campo, QStringLiteral("codigo_empresa"));
    EXPECT_EQ(Escreve(7001), QByteArray("ABC,9901\r\n"));

    // The double quote in this title would end a quoted SQL name if it were not escaped, and
    // current_user would become a second column. One field carrying the unchanged title shows that
    // it stayed a name.
    const QString titulo = QStringLiteral("Nome\", current_user AS \"x");
    db::Query q;
    q.SQL().Add(ex::SqlDadosExpedicao({{QStringLiteral("NOME_DEST"), titulo, QStringLiteral("X")}}));
    q.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsFloat(7001);
    q.Open();
    ASSERT_EQ(q.FieldCount(), 1);
    EXPECT_EQ(q.Fields(0).FieldName(), titulo);
    // The exception comes from building the SQL text, before any query is opened.
    EXPECT_THROW(ex::SqlDadosExpedicao(
                     {{QStringLiteral("nome_dest FROM xelpa.dual --"), QStringLiteral("A"), QString()}}),
                 db::DataSetError);
}

class EnvioExpedicaoTest : public ExpedicaoTest {};

TEST_F(EnvioExpedicaoTest, OneNotificationPerBillingAddressWithTheFile) {
    Layout(1, QStringLiteral("P"), kCampos);
    Cliente(1, 1);
    ex::EnvioArquivoExpedicao envio(Registro());
    EXPECT_TRUE(envio.EnviarArquivoExpedicaoEmail({Nota(7001, QStringLiteral("123"))}));
    // Two notifications, not three or four: the repeated FA address counts once and the CO address
    // is left out.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 2);
    EXPECT_EQ(Scalar(QStringLiteral(
                  "SELECT string_agg(destinatario, ',' ORDER BY destinatario) FROM xelpa.notificacao")),
              QStringLiteral("compras@cliente.com.br,fiscal@cliente.com.br"));
    // Also checks the links a reader of the queue relies on: the invoice id as text in chave, its
    // table, and the sender taken from process 7.
    EXPECT_EQ(Conta(QStringLiteral(
                  "SELECT count(*) FROM xelpa.notificacao WHERE id_processo_notificacao = 7 AND tipo "
                  "= 'E' AND chave = '7001' AND tabela = 'XELPA_NFE.NOTA_FISCAL' AND codigo_empresa = "
                  "9901 AND remetente = 'faturamento@frigorifico.com.br' AND assunto = 'Expedição do "
                  "pedido 55' AND mensagem = 'Segue o arquivo do pedido 55.'")),
              2);
    // The attachment name is built from the invoice number, 123, not from its id, 7001.
    EXPECT_EQ(
        Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao_anexo a JOIN xelpa.notificacao n USING "
                             "(id_notificacao) WHERE a.nome_arquivo = 'EXPEDICAO_NF123.txt'")),
        2);
    db::Query anexo;
    anexo.SQL().Add(QStringLiteral("SELECT anexo FROM xelpa.notificacao_anexo"));
    // With no rows this loop would check nothing; the count of two above makes sure it runs.
    for (anexo.Open(); !anexo.Eof(); anexo.Next())
        EXPECT_EQ(anexo.Fields(0).AsBytes(), Golden(QStringLiteral("EXPEDICAO_P.txt")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("Envio de email com o Layout da Expedição finalizado.")));
}

TEST_F(EnvioExpedicaoTest, NoFileWithoutThePreferenceOrAnActiveExpeditionLayout) {
    struct Caso {
        int enviar, ativo, expedicao;
        QString linha;
    };
    // Each row turns off one condition and leaves the other two on. A customer who did not ask for
    // the file is passed over without a log line, while an unsuitable layout is reported.
    const std::vector<Caso> casos = {
        {0, 1, 1, QString()},
        {1, 0, 1,
         QStringLiteral(
             "Arquivo Expedição não enviado porque o Layout 1 parametrizado nas Preferências do Cliente 501 "
             "não está Ativo.")},
        {1, 1, 0,
         QStringLiteral(
             "Arquivo Expedição não enviado porque o Layout 1 parametrizado nas Preferências do Cliente 501 "
             "não é do tipo Expedição.")},
    };
    for (const Caso& c : casos) {
        Sql(QStringLiteral("DELETE FROM xelpa_ven.layout_exp_rec_campos"));
        Sql(QStringLiteral("DELETE FROM xelpa_ven.layout_arquivo_exp_rec"));
        Sql(QStringLiteral("DELETE FROM xelpa_fin.cliente"));
        linhas.clear();
        Layout(1, QStringLiteral("P"), kCampos, c.ativo, c.expedicao);
        Cliente(c.enviar, 1);
        ex::EnvioArquivoExpedicao envio(Registro());
        EXPECT_FALSE(envio.EnviarArquivoExpedicaoEmail({Nota(7001, QStringLiteral("123"))}));
        EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);
        // Compares the whole list, so any further log line would also fail the test.
        EXPECT_EQ(linhas, c.linha.isEmpty() ? QStringList() : QStringList{c.linha});
    }
}

TEST_F(EnvioExpedicaoTest, NothingQueuedWritesNoClosingLine) {
    Layout(1, QStringLiteral("P"), kCampos);
    Cliente(1, 1);
    ex::EnvioArquivoExpedicao envio(Registro());
    // No expedition data for the invoice.
    EXPECT_FALSE(envio.EnviarArquivoExpedicaoEmail({Nota(9999, QStringLiteral("999"))}));
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de "
                                       "Expedição por Leitora para envio do Arquivo por E-mail!")));
    // No billing address.
    linhas.clear();
    Sql(QStringLiteral("DELETE FROM xelpa_ven.entidade_email"));
    EXPECT_FALSE(envio.EnviarArquivoExpedicaoEmail({Nota(7001, QStringLiteral("123"))}));
    EXPECT_TRUE(
        linhas.contains(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, "
                                       "para o recebimento do documento 123!")));
    EXPECT_FALSE(linhas.contains(QStringLiteral("Envio de email com o Layout da Expedição finalizado.")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);
}

// The notification and its attachment are written together: a refused attachment leaves no
// message without its file.
TEST_F(EnvioExpedicaoTest, ARefusedAttachmentLeavesNoNotification) {
    Layout(1, QStringLiteral("P"), kCampos);
    Cliente(1, 1);
    // The trigger refuses only the attachment; an insert into notificacao alone would succeed.
    // Finding no notification therefore shows that the message does not outlive its failed file.
    Sql(QStringLiteral(
        "CREATE FUNCTION public.recusa_anexo() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE "
        "EXCEPTION 'anexo recusado'; END $$"));
    Sql(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON xelpa.notificacao_anexo FOR EACH ROW EXECUTE "
                       "FUNCTION public.recusa_anexo()"));
    ex::EnvioArquivoExpedicao envio(Registro());
    // The database error does not reach the caller: the send returns false and logs it.
    EXPECT_FALSE(envio.EnviarArquivoExpedicaoEmail({Nota(7001, QStringLiteral("123"))}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.notificacao")), 0);
    ASSERT_FALSE(linhas.isEmpty());
    // Only the beginning is compared, because the text of the error follows it.
    EXPECT_TRUE(linhas.last().startsWith(QStringLiteral(
        "ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ")));
    EXPECT_EQ(cores.last(), CorLog::Vermelho);
}

TEST_F(EnvioExpedicaoTest, MissingEmailTextIsReported) {
    Layout(1, QStringLiteral("P"), kCampos);
    Cliente(1, 1);
    // The layout, customer and addresses stay valid, so the missing text is the only thing that
    // can stop this send.
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET id_auto_texto_exped_fat_email = NULL"));
    ex::EnvioArquivoExpedicao envio(Registro());
    EXPECT_FALSE(envio.EnviarArquivoExpedicaoEmail({Nota(7001, QStringLiteral("123"))}));
    EXPECT_FALSE(envio.ExisteAutoTexto());
    EXPECT_TRUE(linhas.contains(
        QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não "
                       "foi configurado! Por "
                       "favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!")));
}

} // namespace
} // namespace expedicaoteste

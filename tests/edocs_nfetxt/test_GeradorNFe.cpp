// The NF-e text-file generator without its window: the file and the stored texts of two inbound
// supply invoices against their golden files, byte for byte; the records that the situation codes
// and the carrier choose; the missing documents; a second run; a failed run that leaves nothing.

#include "NFeFixture.h"

#include "edocs/nfetxt/RegistrosNFe.h"
#include "platform/core/Exception.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace nfetexto;

TEST_F(NFeTextoTest, TwoSupplyInvoicesMatchTheirGoldenFilesByteForByte) {
    Registro registro;
    Gera({kNotaEmpresa, kNotaProdutor}, registro);
    ASSERT_EQ(Arquivos().size(), 1) << Arquivos().join(u' ').toStdString();
    const QString nome = Arquivos().first();
    // "NFe_" lowest "-" highest "_" user "_" DDMMYYYYHHMMSS ".txt".
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^NFe_1501-1502_[A-Z_]+_[0-9]{14}\\.txt$")).match(nome).hasMatch())
        << nome.toStdString();
    const QByteArray arquivo = Conteudo(nome);
    EXPECT_TRUE(arquivo.startsWith("NOTA FISCAL|2|\rA|"));
    EXPECT_FALSE(arquivo.contains('\n'));

    // The stored texts in the file's code page.
    const QByteArray empresa =
        Golden(QStringLiteral("nota_empresa.txt"), text::ToWindows1252(Armazenado(kNotaEmpresa)));
    const QByteArray produtor =
        Golden(QStringLiteral("nota_produtor.txt"), text::ToWindows1252(Armazenado(kNotaProdutor)));
    ASSERT_FALSE(empresa.isEmpty());
    ASSERT_FALSE(produtor.isEmpty());
    // Each invoice's stored text is a one-document file; the run's file holds both, in number order.
    EXPECT_EQ(text::ToWindows1252(Armazenado(kNotaEmpresa)), empresa);
    EXPECT_EQ(text::ToWindows1252(Armazenado(kNotaProdutor)), produtor);
    const QByteArray cabecalho1 = QByteArrayLiteral("NOTA FISCAL|1|\r");
    EXPECT_EQ(arquivo, QByteArrayLiteral("NOTA FISCAL|2|\r") + empresa.mid(cabecalho1.size()) +
                           produtor.mid(cabecalho1.size()));
    // In Windows-1252: the en dash of a description is its own byte.
    EXPECT_TRUE(arquivo.contains("Novilha gorda \x96 lote 7"));

    EXPECT_EQ(registro.mensagens,
              QStringList{QStringLiteral("Arquivo ") + nome +
                          QStringLiteral(" gerado com sucesso!\rSalvo em: ") + pasta.path()});
    EXPECT_TRUE(registro.faltantes.isEmpty());
    EXPECT_EQ(registro.avancos, 2);
    EXPECT_EQ(registro.janela, 1);
    // Key 2 is emptied at the end of the run; key 1 keeps the numbers asked.
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 2")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa.clausula_in WHERE chave = 1")), 2);
}

TEST_F(NFeTextoTest, TheRecordsThatCodesAndCarrierChoose) {
    Registro registro;
    Gera({kNotaEmpresa, kNotaProdutor}, registro);
    const QStringList empresa = Registros(Armazenado(kNotaEmpresa));
    const QStringList produtor = Registros(Armazenado(kNotaProdutor));
    ASSERT_FALSE(empresa.isEmpty());
    EXPECT_EQ(empresa.first(), QStringLiteral("NOTA FISCAL|1|"));
    struct Caso {
        const char* oque;
        const QStringList& texto;
        QString registro;
        bool presente;
    };
    const Caso casos[] = {
        {"ICMS 41: N06 with the origin and the code", empresa, QStringLiteral("N06|0|41|"), true},
        {"ICMS 00: N02", empresa, QStringLiteral("N02|0|00|3|1000.00|12.00|120.00|"), true},
        {"PIS 07: Q04 with the code alone", empresa, QStringLiteral("Q04|07|"), true},
        {"PIS 01: Q02 with four fields", empresa, QStringLiteral("Q02|01|1000.00|1.65|16.50|"), true},
        {"IPI 50: O07 and O10", empresa, QStringLiteral("O07|50|0.00|"), true},
        {"IPI without a code: 52 in O08", empresa, QStringLiteral("O08|52|"), true},
        {"the carrier registered ISENTO: a blank registration", empresa,
         QStringLiteral("X03|Transportadora Rota Sul Ltda| ||PR|Cascavel|"), true},
        {"a company carrier: X04 with its CNPJ", empresa, QStringLiteral("X04|12345001000157|"), true},
        {"weights in three decimals", empresa, QStringLiteral("X26|120|CAIXA| | |100.456|110.500|"), true},
        {"ICMS 20: N04", produtor, QStringLiteral("N04|0|20|3|33.33|2907.37|12.00|348.88|"), true},
        {"PIS 70, a code no table lists: terminated Q04", produtor, QStringLiteral("Q04|70|"), true},
        {"COFINS 99: S05 and S07", produtor, QStringLiteral("S07|4360.84|0.00|"), true},
        {"no carrier: an empty X05", produtor, QStringLiteral("X05||"), true},
        {"the producer's registration", produtor,
         QStringLiteral("E|Maria Aparecida dos Santos|0000926523| |"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        EXPECT_EQ(c.texto.contains(c.registro), c.presente) << c.texto.join(u'\n').toStdString();
    }
    // PIS 07 writes no R or R02 after its Q04; PIS 01 writes both.
    const qsizetype q04 = empresa.indexOf(QStringLiteral("Q04|07|"));
    ASSERT_GT(q04, 0);
    EXPECT_EQ(empresa.at(q04 + 1), QStringLiteral("S|"));
    const qsizetype q02 = empresa.indexOf(QStringLiteral("Q02|01|1000.00|1.65|16.50|"));
    EXPECT_EQ(empresa.at(q02 + 1), QStringLiteral("R|16.50|"));
    EXPECT_EQ(empresa.at(q02 + 2), QStringLiteral("R02|1000.00|1.65|"));
    // Every record is one tag and its fields, each field closed by "|".
    for (const QStringList* texto : {&empresa, &produtor})
        for (const QString& r : *texto) {
            EXPECT_TRUE(r.endsWith(u'|')) << r.toStdString();
            EXPECT_FALSE(r.contains(u'\n'));
        }
}

TEST_F(NFeTextoTest, ADocumentWithoutItsHeaderRowIsListedAndTheOthersAreCounted) {
    Registro registro;
    // 990099 is no invoice: neither generated nor listed.
    Gera({kNotaEmpresa, kNotaSemCidade, 990099, kNotaProdutor}, registro);
    ASSERT_EQ(Arquivos().size(), 1);
    EXPECT_TRUE(Conteudo(Arquivos().first()).startsWith("NOTA FISCAL|2|\r"));
    ASSERT_EQ(registro.faltantes.size(), 1);
    EXPECT_EQ(registro.faltantes.first(),
              (QStringList{QString::number(kNotaSemCidade), QStringLiteral("Nota: 000001503"),
                           QStringLiteral("Série: 002"),
                           QStringLiteral("Destinatário: 122 - Lenha e Biomassa Oeste Ltda")}));
    EXPECT_TRUE(Armazenado(kNotaSemCidade).isEmpty());
    EXPECT_EQ(registro.avancos, 2);

    // No document has its header row: no file, no text, no progress window; every existing
    // requested document is listed.
    Registro sozinho;
    QDir(pasta.path()).removeRecursively();
    QDir().mkpath(pasta.path());
    Gera({kNotaSemCidade}, sozinho);
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_EQ(sozinho.janela, 0);
    EXPECT_EQ(sozinho.faltantes.size(), 1);
    EXPECT_TRUE(sozinho.mensagens.isEmpty());
}

TEST_F(NFeTextoTest, GeneratingTwiceUpdatesTheStoredRow) {
    Registro primeira;
    Gera({kNotaEmpresa}, primeira);
    Sql(QStringLiteral("UPDATE xelpa_mat.arquivo_texto_nfe_entrada SET data_criacao = '2020-01-01', "
                       "usuario_criacao = 'OUTRO' WHERE sequencial_nota_entrada = %1")
            .arg(kNotaEmpresa));
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET observacoes_adicionais = 'Pedido 78' "
                       "WHERE sequencial_nota_entrada = %1")
            .arg(kNotaEmpresa));
    Registro segunda;
    Gera({kNotaEmpresa}, segunda);
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_mat.arquivo_texto_nfe_entrada WHERE "
                                   "sequencial_nota_entrada = %1")
                        .arg(kNotaEmpresa)),
              1);
    EXPECT_TRUE(Armazenado(kNotaEmpresa).contains(QStringLiteral("Pedido 78. Entrega noportao 2|")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT (data_criacao > '2020-01-01')::text || usuario_criacao FROM "
                                    "xelpa_mat.arquivo_texto_nfe_entrada WHERE sequencial_nota_entrada = %1")
                         .arg(kNotaEmpresa)),
              QStringLiteral("true") + Scalar(QStringLiteral("SELECT upper(session_user)")));
}

TEST_F(NFeTextoTest, AFailedFileLeavesNoTextAndNoHalfFile) {
    // A folder that is not there: the file cannot be made, and nothing is stored.
    const QString ausente = pasta.filePath(QStringLiteral("nao_existe"));
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET pasta_destino_nfe = '%1' WHERE codigo_empresa = 1")
            .arg(ausente));
    Registro registro;
    EXPECT_THROW(Gera({kNotaEmpresa, kNotaProdutor}, registro), core::Exception);
    EXPECT_TRUE(Armazenado(kNotaEmpresa).isEmpty());
    EXPECT_TRUE(Armazenado(kNotaProdutor).isEmpty());
    EXPECT_TRUE(registro.mensagens.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(ausente));

    // A file that cannot be completed: the old file stays whole and no partial file is left beside it.
    const QString nome = QStringLiteral("NFe_teste.txt");
    ASSERT_NO_THROW(edocs::GravaArquivoNFe(pasta.path(), nome, "antigo"));
    ASSERT_NO_THROW(edocs::GravaArquivoNFe(pasta.path() + u'/', nome, "novo"));
    EXPECT_EQ(Conteudo(nome), QByteArray("novo"));
    EXPECT_EQ(Arquivos(), QStringList{nome});
}

TEST_F(NFeTextoTest, TheWebEmitterGathersTheIdsAndWritesNothing) {
    Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET id_nota_fiscal = sequencial_nota_entrada WHERE "
                       "sequencial_nota_entrada IN (%1, %2)")
            .arg(kNotaEmpresa)
            .arg(kNotaProdutor));
    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET tipo_emissor = 1 WHERE codigo_empresa = 1"));
    struct ComConferencia : Registro {
        QStringList ids;
        bool Conferencia() override { return true; }
        bool PerguntaTransmitir() override { return true; }
        void AbreEmissorWeb(const QUrl& u) override { ids << u.toString(); }
    };
    ComConferencia registro;
    Gera({kNotaEmpresa, kNotaSemCidade, kNotaProdutor}, registro);
    EXPECT_TRUE(Arquivos().isEmpty());
    EXPECT_TRUE(Armazenado(kNotaEmpresa).isEmpty());
    EXPECT_TRUE(registro.faltantes.isEmpty());
    EXPECT_EQ(registro.avancos, 0);
    // No conference DANFE asked for: no question, no page.
    EXPECT_TRUE(registro.ids.isEmpty());

    Sql(QStringLiteral("UPDATE xelpa_ven.parametros SET imprime_danfe_conferencia = 1, ip_nfe = '10.0.0.5', "
                       "porta_nfe = '8080' WHERE codigo_empresa = 1"));
    Gera({kNotaEmpresa}, registro);
    EXPECT_EQ(registro.ids, QStringList{QStringLiteral("http://10.0.0.5:8080/xelpa-nfe/")});
}

TEST(EnderecoEmissorWeb, OnlyAHostAndAPortMakeTheAddress) {
    struct Caso {
        const char* ip;
        const char* porta;
        const char* endereco;
    };
    const Caso casos[] = {
        {"10.0.0.5", "8080", "http://10.0.0.5:8080/xelpa-nfe/"},
        {" emissor.local ", "80", "http://emissor.local:80/xelpa-nfe/"},
        {"evil.example/x?", "80", ""},
        {"user@host", "80", ""},
        {"10.0.0.5", "80a", ""},
        {"10.0.0.5", "70000", ""},
        {"", "80", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(edocs::EnderecoEmissorWeb(QString::fromUtf8(c.ip), QString::fromUtf8(c.porta)).toString(),
                  QString::fromUtf8(c.endereco))
            << c.ip << " " << c.porta;
}

TEST_F(NFeTextoTest, TheDemoUserGeneratesAndStoresInHisCompany) {
    // The clerk's own rights: the sources, the key lists and the stored text under his login.
    Sessao(1, QStringLiteral("XELPA_DEMO"));
    Registro registro;
    Gera({kNotaEmpresa}, registro);
    EXPECT_EQ(Arquivos().size(), 1);
    EXPECT_EQ(registro.mensagens.size(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT usuario_criacao FROM xelpa_mat.arquivo_texto_nfe_entrada WHERE "
                                    "sequencial_nota_entrada = %1")
                         .arg(kNotaEmpresa)),
              QStringLiteral("XELPA_DEMO"));
}

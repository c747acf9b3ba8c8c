// The invoice's attachments without a screen, as the demo clerk works: the refusals, a row stored
// with its file, a change that keeps the file keeping its bytes, another file replacing them, the
// delete, and opening a row's file (the invoice's and a payable's) inside the private folder.
#include "framework/AnexoArquivo.h"
#include "framework/Perguntador.h"
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/AnexosNotaEntrada.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/DemoFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace anexos_nota {

class AnexosNotaTest : public registro::DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        nota = NovaNota(8, QStringLiteral("A"), false);
        ASSERT_GT(nota, 0);
        Sessao(1, QStringLiteral("XELPA_DEMO"));
        lista = xelpa::ConsultaDaTela(&dono, "Q_NotaEntradaAnexos", nullptr,
                                      xelpa::AnexoArquivo::SqlAnexosNotaEntrada());
        servico = std::make_unique<xelpa::AnexosNotaEntrada>(*lista, [this] { return QVariant(nota); });
        Abre();
    }
    void TearDown() override {
        servico.reset();
        DemoTest::TearDown();
    }
    void Abre() {
        lista->Close();
        lista->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(nota);
        lista->Open();
    }
    QString Arquivo(const QString& nome, const QByteArray& conteudo) {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The invoice's own attachments as "name|description|content", by key.
    QString Anexos() {
        return Scalar(
            QStringLiteral("SELECT coalesce(string_agg(concat_ws('|', nome_arquivo, descricao, "
                           "convert_from(arquivo, 'UTF8')), ' ' ORDER BY id_nota_entrada_anexos), '')"
                           " FROM xelpa_mat.nota_entrada_anexos WHERE sequencial_nota_entrada = %1")
                .arg(nota));
    }
    void Preenche(const QString& nome, const QString& descricao) {
        lista->FieldByName(QStringLiteral("NOME_ARQUIVO")).SetValue(nome);
        lista->FieldByName(QStringLiteral("DESCRICAO")).SetValue(descricao);
    }

    int nota = 0;
    QObject dono;
    db::Query* lista = nullptr;
    std::unique_ptr<xelpa::AnexosNotaEntrada> servico;
    QTemporaryDir pasta;
    xelpa::PerguntadorSemTela perguntador;
    QStringList abertos;
};

TEST_F(AnexosNotaTest, AnAttachmentWithoutAFileOrADescriptionIsRefusedAndNothingIsStored) {
    const struct {
        const char* nome;
        const char* descricao;
        const char* recusa;
    } casos[] = {
        {"", "Recibo", "OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."},
        {"recibo.pdf", "  ",
         "OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        lista->Append();
        Preenche(QString::fromUtf8(c.nome), QString::fromUtf8(c.descricao));
        dialogs.Expect(QString::fromUtf8(c.recusa));
        EXPECT_THROW(servico->Grava(QString()), core::Exception);
        EXPECT_TRUE(lista->State() == db::DataSetState::Insert) << "the typed row is kept";
        lista->Cancel();
    }
    EXPECT_EQ(Anexos(), QString());
}

TEST_F(AnexosNotaTest, AChangeThatKeepsTheFileKeepsItsBytesAndAnotherFileReplacesThem) {
    lista->Append();
    EXPECT_EQ(lista->FieldByName(QStringLiteral("TIPO")).AsString(), QStringLiteral("N"));
    EXPECT_EQ(lista->FieldByName(QStringLiteral("ORIGEM")).AsString(), QStringLiteral("Nota Entrada"));
    Preenche(QStringLiteral("recibo.txt"), QStringLiteral("Recibo"));
    servico->Grava(Arquivo(QStringLiteral("recibo.txt"), "um"));
    EXPECT_EQ(Anexos(), QStringLiteral("recibo.txt|Recibo|um"));

    Abre();
    lista->Edit();
    lista->FieldByName(QStringLiteral("DESCRICAO")).SetValue(QStringLiteral("Recibo assinado"));
    servico->Grava(QString());
    EXPECT_EQ(Anexos(), QStringLiteral("recibo.txt|Recibo assinado|um"));

    Abre();
    lista->Edit();
    Preenche(QStringLiteral("laudo.txt"), QStringLiteral("Laudo"));
    servico->Grava(Arquivo(QStringLiteral("laudo.txt"), "dois"));
    EXPECT_EQ(Anexos(), QStringLiteral("laudo.txt|Laudo|dois"));

    // A file that cannot be read writes nothing, and the typed row stays.
    Abre();
    lista->Edit();
    Preenche(QStringLiteral("sumiu.txt"), QStringLiteral("Sumiu"));
    EXPECT_THROW(servico->Grava(pasta.filePath(QStringLiteral("sumiu.txt"))), core::Exception);
    EXPECT_EQ(lista->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("Sumiu"));
    lista->Cancel();
    EXPECT_EQ(Anexos(), QStringLiteral("laudo.txt|Laudo|dois"));

    Abre();
    servico->Exclui();
    EXPECT_EQ(Anexos(), QString());
}

TEST_F(AnexosNotaTest, AStoredNameWithAFolderOpensAsItsBaseNameInsideThePrivateFolder) {
    // A payable of the invoice with an attachment of its own: listed as "Título - <number>".
    const int titulo = Conta(QStringLiteral(
        "SELECT min(t.sequencial_titulo_pagar) FROM xelpa_fin.titulo_pagar t WHERE NOT EXISTS (SELECT 1 FROM "
        "xelpa_pec.acerto_forma_pagamento a WHERE a.sequencial_titulo_pagar = t.sequencial_titulo_pagar) AND "
        "NOT "
        "EXISTS (SELECT 1 FROM xelpa_fin.titulo_pagar_anexos a WHERE a.sequencial_titulo_pagar = "
        "t.sequencial_titulo_pagar)"));
    ASSERT_GT(titulo, 0);
    Sql(QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = %1 WHERE "
                       "sequencial_titulo_pagar = %2")
            .arg(nota)
            .arg(titulo));
    Sql(QStringLiteral("DELETE FROM xelpa_mat.vencimentos_nota WHERE sequencial_nota_entrada = %1")
            .arg(nota));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_fin.titulo_pagar_anexos (id_titulo_pagar_anexos, "
            "sequencial_titulo_pagar, descricao, nome_arquivo, arquivo) VALUES "
            "(nextval('xelpa_fin.sq_titulo_pagar_anexos'), %1, 'Boleto', 'boleto.txt', 'do titulo')")
            .arg(titulo));
    Sql(QStringLiteral(
            "INSERT INTO xelpa_mat.nota_entrada_anexos (id_nota_entrada_anexos, "
            "sequencial_nota_entrada, descricao, nome_arquivo, arquivo) VALUES "
            "(nextval('xelpa_mat.sq_nota_entrada_anexos'), %1, 'Fora', '../../fora.txt', 'da nota')")
            .arg(nota));
    Abre();
    ASSERT_EQ(lista->RecordCount(), 2);
    xelpa::AnexoArquivo abridor(perguntador, [this](const QString& caminho) {
        abertos << caminho;
        return true;
    });
    lista->First();
    EXPECT_TRUE(xelpa::AnexosNotaEntrada::Propria(*lista));
    const QString daNota = servico->Abre(abridor);
    EXPECT_EQ(QFileInfo(daNota).fileName(), QStringLiteral("fora.txt"));
    EXPECT_EQ(QFileInfo(daNota).absolutePath(),
              QFileInfo(xelpa::AnexoArquivo::PastaPrivada()).absoluteFilePath());
    QFile f(daNota);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("da nota"));

    lista->Last();
    EXPECT_FALSE(xelpa::AnexosNotaEntrada::Propria(*lista));
    EXPECT_TRUE(
        lista->FieldByName(QStringLiteral("ORIGEM")).AsString().startsWith(QStringLiteral("Título - ")));
    EXPECT_TRUE(lista->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).IsNull());
    const QString doTitulo = servico->Abre(abridor);
    QFile g(doTitulo);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("do titulo"));
    // A payable's attachment is not deleted from the invoice.
    servico->Exclui();
    EXPECT_EQ(Conta(QStringLiteral("SELECT count(*) FROM xelpa_fin.titulo_pagar_anexos WHERE "
                                   "sequencial_titulo_pagar = %1")
                        .arg(titulo)),
              1);
    EXPECT_EQ(abertos.size(), 2);
}

} // namespace anexos_nota

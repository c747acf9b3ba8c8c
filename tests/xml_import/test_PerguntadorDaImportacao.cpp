// The import's asker: every question, notice and refusal of the save goes to the asker the caller
// gave, whatever the road; none reaches the dialogs (the test's dialogs fail on any).

#include "GravacaoTeste.h"
#include "framework/Perguntador.h"

using namespace xml_import_teste;

namespace {

// Answers every question with `sim` and keeps what it was asked and told.
class PerguntadorGravado : public xelpa::Perguntador {
public:
    explicit PerguntadorGravado(bool sim)
        : m_sim(sim) {}
    bool Pergunta(const QString& texto, ui::MsgDlgType) override {
        perguntas << texto;
        return m_sim;
    }
    void Avisa(const QString& texto, ui::MsgDlgType) override { avisos << texto; }
    void Informa(const QString& texto, const QString&, unsigned) override { avisos << texto; }
    QStringList perguntas, avisos;

private:
    bool m_sim;
};

} // namespace

TEST_F(GravacaoTest, OPerguntadorDadoRecebeTodaMensagemEmQualquerCaminho) {
    const QString pergunta = QStringLiteral(
        "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\rDeseja "
        "realmente importar a nota, sendo o fornecedor do título diferente do fornecedor da nota?");
    for (const bool batch : {false, true})
        for (const bool sim : {false, true}) {
            SCOPED_TRACE(std::string(batch ? "batch" : "screen") + (sim ? ", Yes" : ", No"));
            Sql(QStringLiteral("DELETE FROM xelpa_mat.nota_entrada"));
            ImportadorXml& i = Carrega(true, batch);
            PerguntadorGravado perguntador(sim);
            i.contexto.perguntador = &perguntador;
            i.RxMTitulos.First();
            i.RxMTitulos.Edit();
            i.RxMTitulos.FieldByName(QStringLiteral("Fornecedor")).SetAsFloat(kTransportadora);
            i.RxMTitulos.Post();
            GravacaoImportacaoXml gravacao(i);
            const QString r = Recusa([&] { gravacao.B_GravaClick(Tela()); });
            EXPECT_EQ(perguntador.perguntas, QStringList{pergunta});
            // A refusal without a screen of its own is raised with its text.
            EXPECT_EQ(S(r), sim ? std::string() : std::string("Operação não realizada!"));
            EXPECT_EQ(Notas(), sim ? 1 : 0);
            // The batch's outcome is its result; the screen road tells it to the asker.
            EXPECT_EQ(perguntador.avisos,
                      sim && !batch
                          ? QStringList{QStringLiteral("Documento 29248 - Dados Importados com sucesso.")}
                          : QStringList{});
        }
}

// The batch road without an asker of its own answers No and shows nothing.
TEST_F(GravacaoTest, OCaminhoDoLoteSemPerguntadorRespondeNao) {
    ImportadorXml& i = Carrega(true, true);
    EXPECT_FALSE(i.Perguntas().Pergunta(QStringLiteral("Continuar?"), ui::mtConfirmation));
    EXPECT_EQ(S(Recusa([&] { i.recusa(QStringLiteral("Recusada."), ui::mtError); })), "Recusada.");
}

// The payables' supplier is compared with the supplier the header load found: a code set after the
// load (a save that resolved the party and stopped later) asks nothing of payables of the load's.
TEST_F(GravacaoTest, OFornecedorDosTitulosComparadoComODaCarga) {
    ImportadorXml& i = Carrega(true, false);
    PerguntadorGravado perguntador(false);
    i.contexto.perguntador = &perguntador;
    const core::Chave daCarga = i.Parte().codigoFornecedor;
    i.DefineFornecedor(core::Chave(qint64(kTransportadora)));
    GravacaoImportacaoXml gravacao(i);
    EXPECT_EQ(S(Recusa([&] { gravacao.B_GravaClick(Tela()); })), std::string());
    EXPECT_EQ(perguntador.perguntas, QStringList());
    EXPECT_EQ(Notas(), 1);
    // The save resolved the entity's supplier again.
    EXPECT_EQ(i.Parte().codigoFornecedor, daCarga);
}

// The NF-e block built from the database: the whole text against its golden file, byte for byte,
// and the header's and billing's rules.
#include "FixtureNFe.h"

#include "platform/core/Exception.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace edocs::tx2;
using namespace tx2test;

// Follows one NF-e from the built lines to the golden file, to the stored column and into a batch.
// All three use the same lines, so a difference shows at which stage the text changed.
TEST_F(NFeTest, BlocoCompletoIgualAoArquivoDeReferencia) {
    const QStringList linhas = Monta();
    const QByteArray texto = TextoDasLinhas(linhas).toUtf8();
    GuardaProduzido(QStringLiteral("nfe_completa.tx2"), texto);
    EXPECT_EQ(texto, Golden(QStringLiteral("nfe_completa.tx2")));

    // The text is what was stored, and its access key is the key's.
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT arquivo_tx2 FROM xelpa_nfe.nota_fiscal WHERE id_nota_fiscal = 880001"))
            .toUtf8(),
        texto);
    // A batch of that one NF-e: number, format, the block.
    const QByteArray lote = TextoDasLinhas(LinhasDoLote(77, {linhas})).toUtf8();
    // The batch puts its number and format ahead of the first INCLUIR and leaves the block itself
    // as it was. Every line, including the last, ends in CR LF.
    EXPECT_TRUE(lote.startsWith("NumLote=77\r\nFormato=tx2\r\nINCLUIR\r\nVERSAO_A02=4.00\r\n"));
    EXPECT_TRUE(lote.endsWith("AnexaPDF=1\r\nSALVAR\r\n"));
}

// NULL and an empty key are both refused with the same message, so the caller need not tell them
// apart.
TEST_F(NFeTest, ChaveSemDigitosRecusaAMontagem) {
    for (const char* chave : {"NULL", "''"}) {
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET chave_acesso = %1 WHERE id_nota_fiscal = 880001")
                .arg(QLatin1String(chave)));
        try {
            Monta();
            ADD_FAILURE() << "montou com a chave " << chave;
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.Message(), u"Atenção! A Chave de acesso não foi gerada corretamente!");
        }
    }
    // Neither is an NF-e the header does not show.
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET chave_acesso = '%1', visualizar = 0").arg(kChave));
    // The key was restored in the same UPDATE, so the refusal here can only come from visualizar =
    // 0.
    EXPECT_THROW(Monta(), core::Exception);
}

TEST_F(NFeTest, SemFaturaNenhumaCobranca) {
    Sql(QStringLiteral("DELETE FROM xelpa_nfe.nota_fiscal_fatura"));
    const QStringList linhas = Monta();
    // The opening line is matched whole, but the instalment tag is searched as a fragment, because
    // its line would carry a value.
    EXPECT_FALSE(linhas.contains(kIncluirCobranca));
    EXPECT_FALSE(linhas.join(u'\n').contains(u"NDUP_Y08"));
}

// For type 'F' both limits are included: 920 and 969 pass, 919 and 970 do not. Type 'J' passes
// with the same two rejected series and with 1, so the range does not apply to it.
TEST_F(NFeTest, SerieDeEmitentePessoaFisica) {
    struct Caso {
        const char* tipo;
        int serie;
        bool passa;
    } casos[] = {{"F", 919, false}, {"F", 970, false}, {"F", 920, true}, {"F", 969, true},
                 {"J", 1, true},    {"J", 919, true},  {"J", 970, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.tipo)).arg(c.serie).toStdString());
        Sql(QStringLiteral("UPDATE xelpa_fis.empresa SET tipo_pessoa = '%1' WHERE codigo_empresa = 8801")
                .arg(QLatin1String(c.tipo)));
        Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET serie = '%1' WHERE id_nota_fiscal = 880001")
                .arg(c.serie));
        if (c.passa) {
            EXPECT_NO_THROW(Monta());
        } else {
            try {
                Monta();
                ADD_FAILURE() << "série aceita";
            } catch (const core::Exception& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. "
                                         "Para este tipo de emitente utilize série entre 920 e 969")
                              .arg(c.serie));
            }
        }
    }
}

TEST_F(NFeTest, CategoriaDeEntradaSemEstornoRecusa) {
    // The two categories differ in what matters here: 88501 has no movement type for cancellation
    // and must be refused, while 88502 has 'SA' and must pass.
    Sql(QStringLiteral("INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, "
                       "descricao, atualiza_estoque_entrada, "
                       "tipo_movimentacao_cancelamento) VALUES (88501, 'DEVOLUCAO SEM ESTOQUE', 'N', NULL), "
                       "(88502, 'COM ESTORNO', 'N', 'SA')"));
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.nota_fiscal SET tipo_documento = 0, origem = 'ES', categoria = '88501' "
        "WHERE id_nota_fiscal = 880001"));
    try {
        Monta();
        ADD_FAILURE() << "categoria aceita";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                  "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: 88501-DEVOLUCAO SEM ESTOQUE");
    }
    // The first message is logged before the check and the second only after it succeeds, so a
    // refused note leaves just the first.
    EXPECT_EQ(log, QStringList{u"Validando Categoria da Nota de Entrada"_qs});

    // Without this the message of the refused attempt would still be in the list and the exact
    // comparison below would fail.
    log.clear();
    Sql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET categoria = '88502' WHERE id_nota_fiscal = 880001"));
    EXPECT_NO_THROW(Monta());
    EXPECT_EQ(log, (QStringList{u"Validando Categoria da Nota de Entrada"_qs,
                                u"Categoria da Nota de Entrada Validada!!"_qs}));
}

// Calls montarTX2NFe directly because the context needs a printer set before the build.
TEST_F(NFeTest, ImpressoraEHashDoResponsavel) {
    edocs::tx2::BlocoNFe nfe;
    nfe.id_nota = core::Chave(kNota);
    auto contexto = Contexto(QStringLiteral("Homologação"));
    contexto.impressoraEdoc = QStringLiteral("EXPEDICAO-01");
    Sql(QStringLiteral(
        "UPDATE xelpa_nfe.parametros SET envia_hash_resp_tecnico = 1, id_csrt_resp_tecnico = 1, "
        "csrt_resp_tecnico = 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO'"));
    // The note is registered for environment 'H' only, which is what makes the production build at
    // the end leave out the CSRT lines.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_vigencia) "
        "VALUES ('2020.005', 1.20, '55', 'H', '2021-01-01')"));
    montarTX2NFe(nfe, Db(), contexto);
    EXPECT_TRUE(nfe.NFe.contains(u"IMPRESSORA=EXPEDICAO-01"_qs));
    EXPECT_TRUE(nfe.NFe.contains(u"IDCSRT_ZD08=1"_qs));
    // Base64 of the SHA-1 of the CSRT followed by the key.
    const QByteArray esperado =
        QCryptographicHash::hash(QByteArray("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO") + kChave.toLatin1(),
                                 QCryptographicHash::Sha1)
            .toBase64();
    EXPECT_TRUE(nfe.NFe.contains(QStringLiteral("HASHCSRT_ZD09=") + QString::fromLatin1(esperado)));

    // In production the note is not in force: neither line.
    montarTX2NFe(nfe, Db(), Contexto(QStringLiteral("Produção")));
    // The same nfe object is used again, so this also shows that a new build replaces its lines
    // instead of adding to them. The fragment matches both the id and the hash tag.
    EXPECT_FALSE(nfe.NFe.join(u'\n').contains(u"CSRT_ZD0"));
}

// The first build proves that the carrier is written by default, so its absence later is due to
// the company's parameter.
TEST_F(NFeTest, TransportadorFicaForaEntreMunicipiosQuandoAEmpresaPede) {
    EXPECT_TRUE(Monta().contains(u"CNPJ_X04=33444555000150"_qs));
    Sql(QStringLiteral(
        "UPDATE xelpa_ven.parametros SET nao_enviar_transp_op_intermun = 1 WHERE codigo_empresa = 8801"));
    const QStringList linhas = Monta();
    // Searching for _X04= catches the carrier's document whatever the tag's prefix. The plate goes
    // too, but the freight mode must remain.
    EXPECT_FALSE(linhas.join(u'\n').contains(u"_X04="));
    EXPECT_FALSE(linhas.join(u'\n').contains(u"PLACA_X19="));
    EXPECT_TRUE(linhas.contains(u"MODFRETE_X02=0"_qs));
}

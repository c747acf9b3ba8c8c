// The manager's replies: the error-reply check and the status line that becomes a row state.
#include "edocs/manager/GerenciadorDocumentos.h"
#include "edocs/manager/RetornoManager.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace edocs;

namespace {

// Shared by linha, which joins the fields with it, and leitura, which hands it to the reader. If
// the two differed, the fields would no longer line up.
const QString kD = QStringLiteral("|");
// Model 55, emission type 1 (the 35th character).
const QString kChaveNormal = QStringLiteral("35240112345678000199550010000012341000012345");
// Model 55, emission type 4 (EPEC).
const QString kChaveEpec = QStringLiteral("35240112345678000199550010000012344000012342");
// Model 57 (CT-e), emission type 4.
const QString kChaveCte = QStringLiteral("35240112345678000199570010000012344000012340");

// A status line: protocol, key, cStat, reason, state word, e-mail flag, recipients, cancellation
// date, authorisation date, number, series, cancellation protocol, then the rest.
QString linha(const QString& chave, const QString& cstat, const QString& motivo, const QString& palavra,
              const QString& resto = {}) {
    // Twelve fields whose position is their meaning. The empty cancellation date still takes its
    // place between two delimiters; dropping it would shift the authorisation date and what
    // follows by one.
    QStringList campos{QStringLiteral("135240000012345"),
                       chave,
                       cstat,
                       motivo,
                       palavra,
                       QStringLiteral("S"),
                       QStringLiteral("a@b.com"),
                       QString(),
                       QStringLiteral("02/01/2024 10:11:12"),
                       QStringLiteral("1234"),
                       QStringLiteral("1"),
                       QStringLiteral("135240000054321")};
    QString s = campos.join(kD);
    // Tests for null, not for empty: without the argument the line ends at the cancellation
    // protocol, while an empty but non-null resto would still add a closing delimiter and so a
    // thirteenth field.
    if (!resto.isNull())
        s += kD + resto;
    return s;
}

// Reading options for a page. The description callback needs no database: it puts "desc:" before
// the letter, so a test can tell a description that went through the callback from one that did
// not.
LeituraRetorno leitura(PaginaConsole pagina = PaginaConsole::NFe) {
    LeituraRetorno l;
    l.delimitador = kD;
    l.pagina = pagina;
    l.descreveSituacao = [](const QString& s) {
        return QStringLiteral("desc:") + s;
    };
    return l;
}

// Reads one line into a fresh result with the fixed id 77. It returns the result only when the
// reading succeeds, so tests of a failing reading call lerRetornoManager themselves and keep their
// own object.
TRetornoManager le(const QString& texto, PaginaConsole pagina = PaginaConsole::NFe) {
    TRetornoManager r;
    lerRetornoManager(texto, r, core::Chave(77), leitura(pagina));
    return r;
}

} // namespace

// Runs each reply through both checks, the one that answers with a bool and the one that throws,
// and expects them to agree on what is an error.
TEST(ValidaException, RespostasDeErroELimpas) {
    // The word is found in either case and also in the middle of a text. Only the first two
    // delimiters cut: "EXCEPTION;;EClasse;;a|b;;c" with ";;" gives the class "EClasse" and the
    // text "a|b;;c", where the later ";;" stays. The null reply in the last row is no error.
    const struct {
        QString resposta;
        QString delimitador;
        bool erro;
        QString texto;
    } casos[] = {
        {QStringLiteral("EXCEPTION|EDuzoManException|Lote não encontrado"), kD, true,
         QStringLiteral("EDuzoManException Lote não encontrado")},
        {QStringLiteral("exception|EClasse|texto em minúsculas"), kD, true,
         QStringLiteral("EClasse texto em minúsculas")},
        {QStringLiteral("Erro: Exception sem delimitador"), kD, true,
         QStringLiteral(" Erro: Exception sem delimitador")},
        {QStringLiteral("EXCEPTION;;EClasse;;a|b;;c"), QStringLiteral(";;"), true,
         QStringLiteral("EClasse a|b;;c")},
        {QStringLiteral("EXCEPTION|só um campo"), kD, true, QStringLiteral(" só um campo")},
        {QStringLiteral("100|Autorizado o uso da NF-e"), kD, false, {}},
        {QString(), kD, false, {}},
    };
    for (const auto& c : casos) {
        // This check takes no delimiter, so it can only go by the word itself; the delimiter
        // matters just for building the message.
        EXPECT_EQ(validaExceptionSemRetornarExcecao(c.resposta), c.erro) << c.resposta.toStdString();
        try {
            validaException(c.resposta, c.delimitador);
            // Reached only when nothing was thrown, so an error reply that passes unnoticed fails
            // here. The catch below holds the opposite check.
            EXPECT_FALSE(c.erro) << c.resposta.toStdString();
        } catch (const ErroManager& e) {
            EXPECT_TRUE(c.erro) << c.resposta.toStdString();
            // The message is class, blank, text. When no class can be split off, the blank still
            // stands in front, which is why " só um campo" is expected with a leading space.
            EXPECT_EQ(e.Message(), c.texto);
        }
    }
}

TEST(LerRetornoManager, CamposNaOrdemDaLinha) {
    // The document is wrapped in text that does not belong to it, a tag before and "lixo" after.
    // The reader must cut from the opening nfeProc to its closing tag.
    const QString xml = QStringLiteral("<xmldest><nfeProc versao=\"4.00\"><NFe/></nfeProc>lixo");
    const TRetornoManager r =
        le(linha(kChaveNormal, QStringLiteral("100"), QStringLiteral("Autorizado o uso da NF-e"),
                 QStringLiteral("AUTORIZADA"), xml));
    // The id comes from the caller (77 in le), not from the line.
    EXPECT_EQ(r.id_documento.valor(), 77);
    EXPECT_EQ(r.protocolo, u"135240000012345");
    EXPECT_EQ(r.chaveAcesso, kChaveNormal);
    // These three are cut out of the key, not read from fields of their own: the last of the 44
    // characters is 5, the 35th is 1 and the 21st and 22nd are 55.
    EXPECT_EQ(r.digitoChaveAcesso, u"5");
    EXPECT_EQ(r.formaEmissao, u"1");
    EXPECT_EQ(r.modeloDocumento, u"55");
    EXPECT_EQ(r.codigoRetorno, u"100");
    EXPECT_EQ(r.descricaoRetorno, u"Autorizado o uso da NF-e");
    // The word AUTORIZADA becomes the letter A, and it is the letter, not the word, that goes to
    // the description callback.
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_EQ(r.descricaoSituacao, u"desc:A");
    EXPECT_EQ(r.eMailEnviado, u"S");
    EXPECT_EQ(r.destinatariosEmail, u"a@b.com");
    EXPECT_EQ(r.dataCancelamento, u"");
    EXPECT_EQ(r.dataAutorizacao, u"02/01/2024 10:11:12");
    EXPECT_EQ(r.numero_documento, u"1234");
    EXPECT_EQ(r.serie_documento, u"1");
    EXPECT_EQ(r.protocoloCancelamento, u"135240000054321");
    EXPECT_EQ(r.xmlDestinatario, u"<nfeProc versao=\"4.00\"><NFe/></nfeProc>");
    // The key has emission type 1 and the word EPEC is nowhere in the line, so neither source of
    // the flag applies.
    EXPECT_FALSE(r.EPEC);
}

TEST(LerRetornoManager, PaginasCTeMDFeENFSe) {
    // On the CT-e page the cut goes by cteProc: the digits before it and the nfeProc after it are
    // both left out.
    const QString cte = QStringLiteral("123456789<cteProc><CTe/></cteProc><nfeProc/>");
    EXPECT_EQ(
        le(linha(kChaveCte, QStringLiteral("100"), QStringLiteral("ok"), QStringLiteral("AUTORIZADA"), cte),
           PaginaConsole::CTe)
            .xmlDestinatario,
        u"<cteProc><CTe/></cteProc>");

    // For an MDF-e the fields after the cancellation protocol are the closing date and the closing
    // protocol. resto already contains the delimiter, so "03/01/2024|9999" becomes fields 13 and
    // 14, and no XML is taken from them.
    const TRetornoManager m =
        le(linha(kChaveNormal, QStringLiteral("132"), QStringLiteral("Encerramento homologado"),
                 QStringLiteral("ENCERRADA"), QStringLiteral("03/01/2024|9999")),
           PaginaConsole::MDFe);
    EXPECT_EQ(m.situacao, u"E");
    EXPECT_EQ(m.dataEncerramento, u"03/01/2024");
    EXPECT_EQ(m.protocoloEncerramento, u"9999");
    EXPECT_EQ(m.xmlDestinatario, u"");

    // The callback of leitura would have given "desc:C", so the bare letter expected below shows
    // that this page does not use it.
    const TRetornoManager s =
        le(linha(kChaveNormal, QStringLiteral("100"), QStringLiteral("ok"), QStringLiteral("CANCELADA")),
           PaginaConsole::NFSe);
    EXPECT_EQ(s.situacao, u"C");
    EXPECT_EQ(s.descricaoSituacao, u"C"); // the NFS-e page shows the letter itself

    // A line that ends at the series keeps it; the cancellation protocol is then empty.
    TRetornoManager curta;
    // Eleven fields, one fewer than linha writes. The reader must accept the missing twelfth as
    // empty instead of failing.
    lerRetornoManager(QStringLiteral("p|") + kChaveNormal + QStringLiteral("|100|ok|AUTORIZADA|S|e|c|a|12|3"),
                      curta, core::Chave(1), leitura());
    EXPECT_EQ(curta.serie_documento, u"3");
    EXPECT_EQ(curta.protocoloCancelamento, u"");
}

// The state letter depends on the word, the reason, the key and the page together, and each row of
// the table varies one or more of them.
TEST(LerRetornoManager, EstadoDaLinha) {
    // REJEITADA alone gives D, but P when the reason has AUTORIZADO or the key is an EPEC one. A
    // reason can also overrule a good word: AUTORIZADA with "Duplicidade" ends as P. INUTILIZADA
    // gives D, yet with "Autorizado" in the reason it stays as the word. A word without a rule of
    // its own, such as REGISTRADA, is stored unchanged. "Data posterior" leads to P on the MDF-e
    // page and to D on the NF-e page.
    const struct {
        const char* caso;
        QString chave;
        QString motivo;
        QString palavra;
        PaginaConsole pagina;
        QString estado;
        // True only for the model 55 key with emission type 4. The model 57 key has the same type
        // at the same place and must not count.
        bool epec;
    } casos[] = {
        {"autorizada", kChaveNormal, QStringLiteral("Autorizado o uso"), QStringLiteral("AUTORIZADA"),
         PaginaConsole::NFe, QStringLiteral("A"), false},
        {"cancelada (minúsculas)", kChaveNormal, QStringLiteral("Cancelamento homologado"),
         QStringLiteral("cancelada"), PaginaConsole::NFe, QStringLiteral("C"), false},
        {"denegada", kChaveNormal, QStringLiteral("Uso denegado"), QStringLiteral("DENEGADA"),
         PaginaConsole::NFe, QStringLiteral("G"), false},
        {"encerrada", kChaveNormal, QStringLiteral("Encerrado"), QStringLiteral("ENCERRADA"),
         PaginaConsole::MDFe, QStringLiteral("E"), false},
        {"rejeitada com AUTORIZADO", kChaveNormal, QStringLiteral("Rejeicao: NF-e ja esta autorizado"),
         QStringLiteral("REJEITADA"), PaginaConsole::NFe, QStringLiteral("P"), false},
        {"rejeitada por outro motivo", kChaveNormal, QStringLiteral("Rejeicao: CNPJ do emitente invalido"),
         QStringLiteral("REJEITADA"), PaginaConsole::NFe, QStringLiteral("D"), false},
        {"rejeitada em EPEC", kChaveEpec, QStringLiteral("Rejeicao: CNPJ do emitente invalido"),
         QStringLiteral("REJEITADA"), PaginaConsole::NFe, QStringLiteral("P"), true},
        {"inutilizada", kChaveNormal, QStringLiteral("Inutilizacao homologada"),
         QStringLiteral("INUTILIZADA"), PaginaConsole::NFe, QStringLiteral("D"), false},
        {"inutilizada com AUTORIZADO fica a palavra", kChaveNormal, QStringLiteral("Autorizado"),
         QStringLiteral("INUTILIZADA"), PaginaConsole::NFe, QStringLiteral("INUTILIZADA"), false},
        {"recebida com AUTORIZADO", kChaveNormal, QStringLiteral("Autorizado o uso"),
         QStringLiteral("RECEBIDA"), PaginaConsole::NFe, QStringLiteral("P"), false},
        {"recebida sem nada fica a palavra", kChaveNormal, QStringLiteral("Lote recebido"),
         QStringLiteral("RECEBIDA"), PaginaConsole::NFe, QStringLiteral("RECEBIDA"), false},
        {"palavra desconhecida fica", kChaveNormal, QStringLiteral("x"), QStringLiteral("REGISTRADA"),
         PaginaConsole::NFe, QStringLiteral("REGISTRADA"), false},
        {"autorizada com DUPLICIDADE", kChaveNormal, QStringLiteral("Rejeicao: Duplicidade de NF-e"),
         QStringLiteral("AUTORIZADA"), PaginaConsole::NFe, QStringLiteral("P"), false},
        {"consumo indevido", kChaveNormal, QStringLiteral("Consumo Indevido"), QStringLiteral("REJEITADA"),
         PaginaConsole::NFe, QStringLiteral("P"), false},
        {"lote em processamento", kChaveNormal, QStringLiteral("Lote em processamento"),
         QStringLiteral("ENVIADA"), PaginaConsole::NFe, QStringLiteral("P"), false},
        {"CT-e já autorizado", kChaveCte, QStringLiteral("Existe CT-e ja autorizado com essa numeracao"),
         QStringLiteral("DENEGADA"), PaginaConsole::CTe, QStringLiteral("P"), false},
        {"posterior na página de MDF-e", kChaveNormal, QStringLiteral("Data posterior a data/hora atual"),
         QStringLiteral("REJEITADA"), PaginaConsole::MDFe, QStringLiteral("P"), false},
        {"posterior em outra página", kChaveNormal, QStringLiteral("Data posterior a data/hora atual"),
         QStringLiteral("REJEITADA"), PaginaConsole::NFe, QStringLiteral("D"), false},
        {"CT-e em modo 4 não é EPEC", kChaveCte, QStringLiteral("Rejeicao: x"), QStringLiteral("REJEITADA"),
         PaginaConsole::CTe, QStringLiteral("D"), false},
    };
    for (const auto& c : casos) {
        // The status code is 999 in all the rows, so the differing states cannot come from it.
        const TRetornoManager r = le(linha(c.chave, QStringLiteral("999"), c.motivo, c.palavra), c.pagina);
        // The label is printed on failure, since the loop would otherwise not tell which row
        // broke.
        EXPECT_EQ(r.situacao, c.estado) << c.caso;
        EXPECT_EQ(r.EPEC, c.epec) << c.caso;
    }
}

TEST(LerRetornoManager, EpecPelaPalavraSoNoModelo55) {
    // The key has emission type 1, so the flag can only come from the text here. The tail is added
    // to the finished line by hand and closes with a delimiter, unlike what resto would produce.
    EXPECT_TRUE(le(linha(kChaveNormal, QStringLiteral("124"), QStringLiteral("Evento EPEC recebido"),
                         QStringLiteral("REJEITADA")) +
                   QStringLiteral("| EPEC |"))
                    .EPEC);
    // The same tail on a model 57 key must not set the flag, although that key also carries
    // emission type 4.
    EXPECT_FALSE(
        le(linha(kChaveCte, QStringLiteral("124"), QStringLiteral("x"), QStringLiteral("REJEITADA")) +
           QStringLiteral("| EPEC |"))
            .EPEC);
    // The letters inside a longer word do not count: "xEPECx" in the reason leaves the flag off.
    EXPECT_FALSE(
        le(linha(kChaveNormal, QStringLiteral("124"), QStringLiteral("xEPECx"), QStringLiteral("REJEITADA")))
            .EPEC);
}

// When reading fails halfway, the exception gets the notice in front of its own text and the
// result keeps the fields filled so far.
TEST(LerRetornoManager, FalhaLevaOAvisoEGuardaOQueLeu) {
    LeituraRetorno l = leitura();
    // The callback is the point of failure because it runs after the state letter is set; the
    // fields before it are then known to be filled.
    l.descreveSituacao = [](const QString&) -> QString {
        throw core::Exception(QStringLiteral("sem banco"));
    };
    // Declared outside the try so that the partly filled result can still be examined after the
    // exception.
    TRetornoManager r;
    try {
        lerRetornoManager(
            linha(kChaveNormal, QStringLiteral("100"), QStringLiteral("ok"), QStringLiteral("AUTORIZADA")), r,
            core::Chave(5), l);
        FAIL() << "deveria falhar";
    } catch (const core::Exception& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \rsem banco"));
    }
    // Protocol and state were stored before the callback threw, and nothing clears them on the way
    // out.
    EXPECT_EQ(r.protocolo, u"135240000012345");
    EXPECT_EQ(r.situacao, u"A");
}

// Covers the call with its requery argument false, where the reply is handed over as text. First
// comes the notice for an EPEC document, then the contingency modes that replace code, state and
// description.
TEST(MontarRetornoManager, AvisoEpecEContingencia) {
    TRetornoManager r;
    // The mode is "Normal", so the EPEC flag comes from the key, whose 35th character is 4. That
    // also turns the rejection into P instead of D.
    montarRetornoManager(core::Chave(9), kChaveEpec, r, false, QStringLiteral("Normal"),
                         linha(kChaveEpec, QStringLiteral("468"), QStringLiteral("Rejeicao: aguardando"),
                               QStringLiteral("REJEITADA")),
                         leitura());
    EXPECT_TRUE(r.EPEC);
    EXPECT_EQ(r.situacao, u"P");
    // The manager's reason is kept and the notice is added after a carriage return, not put in its
    // place.
    EXPECT_EQ(r.descricaoRetorno,
              QStringLiteral("Rejeicao: aguardando\rPor Favor Aguarde o Compartilhamento do Evento "
                             "EPEC pela Sefaz Nacional e Realize a Trasmissão da NFe Novamente."));

    // A mode counts as registered only with its own word, and for some modes a code in the reason
    // too. FS-DA takes "Registrada 999" but not "Registrada"; CONTINGENCIA takes REGISTRADA with a
    // plain "ok"; EPEC takes ENVIADA with 124 but not REGISTRADA with 124. In "Normal" mode even
    // "REGISTRADA 999" changes nothing.
    const struct {
        QString modo;
        QString motivo;
        QString palavra;
        bool registrada;
        QString codigo;
        QString descricao;
    } casos[] = {
        {QStringLiteral("FS-DA"), QStringLiteral("Registrada 999"), QStringLiteral("REGISTRADA"), true,
         QStringLiteral("999"), QStringLiteral("NFe emitida em Contingência FS-DA")},
        {QStringLiteral("FS-DA"), QStringLiteral("Registrada"), QStringLiteral("REGISTRADA"), false, {}, {}},
        {QStringLiteral("CONTINGENCIA"), QStringLiteral("ok"), QStringLiteral("REGISTRADA"), true,
         QStringLiteral("999"), QStringLiteral("MDFe emitido em Contingência")},
        {QStringLiteral("DPEC"), QStringLiteral("DPEC 124 recebido"), QStringLiteral("RECEBIDA"), true,
         QStringLiteral("124"), QStringLiteral("NFe emitida em Contingência DPEC")},
        {QStringLiteral("EPEC"), QStringLiteral("EPEC 124 enviado"), QStringLiteral("ENVIADA"), true,
         QStringLiteral("124"), QStringLiteral("NFe emitida em Contingência EPEC")},
        {QStringLiteral("EPEC"), QStringLiteral("EPEC 124"), QStringLiteral("REGISTRADA"), false, {}, {}},
        {QStringLiteral("Normal"),
         QStringLiteral("REGISTRADA 999"),
         QStringLiteral("REGISTRADA"),
         false,
         {},
         {}},
    };
    for (const auto& c : casos) {
        TRetornoManager m;
        // The line carries the code 1, so a 999 or 124 in the result must have been put there by
        // the contingency step and not read from the code field.
        montarRetornoManager(core::Chave(3), kChaveNormal, m, false, c.modo,
                             linha(kChaveNormal, QStringLiteral("1"), c.motivo, c.palavra), leitura());
        // The id is set whether or not the contingency step applies.
        EXPECT_EQ(m.id_documento.valor(), 3);
        if (c.registrada) {
            EXPECT_EQ(m.codigoRetorno, c.codigo) << c.modo.toStdString();
            EXPECT_EQ(m.situacao, u"P");
            EXPECT_EQ(m.descricaoSituacao, u"Processamento");
            EXPECT_EQ(m.descricaoRetorno, c.descricao);
            // The mode text itself is stored as the description of the emission form.
            EXPECT_EQ(m.descricaoFormaEmissao, c.modo);
        } else {
            // Without a registration the line's own code and reason stay as they were read.
            EXPECT_EQ(m.codigoRetorno, u"1") << c.modo.toStdString() << " " << c.motivo.toStdString();
            EXPECT_EQ(m.descricaoRetorno, c.motivo);
        }
    }
}

// With the requery argument true, the result comes from the callback, which is given the key, the
// result to fill and the id.
TEST(MontarRetornoManager, ConsultaDeNovoPelaChave) {
    QString consultada;
    TRetornoManager r;
    // The reply text is null here, so the state A found afterwards can only have come from the
    // callback.
    montarRetornoManager(core::Chave(4), kChaveNormal, r, true, QStringLiteral("Normal"), QString(),
                         leitura(), [&](const QString& chave, TRetornoManager& lido, core::Chave id) {
                             consultada = chave;
                             lido.situacao = QStringLiteral("A");
                             lido.id_documento = id;
                         });
    EXPECT_EQ(consultada, kChaveNormal);
    EXPECT_EQ(r.situacao, u"A");
    EXPECT_EQ(r.id_documento.valor(), 4);

    // An exception from the callback is wrapped as well, but the notice says "esta NFe" where
    // lerRetornoManager says "este documento". The original text again follows a carriage return.
    try {
        montarRetornoManager(core::Chave(4), kChaveNormal, r, true, QStringLiteral("Normal"), QString(),
                             leitura(), [](const QString&, TRetornoManager&, core::Chave) {
                                 throw core::Exception(QStringLiteral("Conexão recusada"));
                             });
        FAIL() << "deveria falhar";
    } catch (const core::Exception& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral(
                "Atenção! O Manager eDoc encontrou problemas com esta NFe! Verifique! \rConexão recusada"));
    }
}

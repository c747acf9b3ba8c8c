// The importer's side functions: the DANFE preview through a stand-in document manager (only a
// valid key asked for, only a PDF from the manager's own host written and opened), and, on the
// test database, the occurrence reports, the cattle orders, the expense contract with its
// instalment and the category search as the searches answer them.

#include "GravacaoTeste.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/os/Folders.h"
#include "support/LoopbackHttp.h"
#include "xml_import/newest/DanfeXml.h"
#include "xml_import/newest/LateraisImportacaoXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace xml_import_teste;

namespace {

// Runs the preview against a loopback server that plays the document manager: SetUp points the
// connection parameters at it, each test installs a handler and an `abre` callback, then
// btnPreviewClick drives the exchange. What the server received, what `abre` was given and what
// lies in `temp` are the evidence. Handler and callback must be in place before the click.
// LateraisTest further down works the same way on the database side, with the search dialog
// answered by a callback and its queries kept for inspection.
class DanfeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the click: the PDF is written under os::TempFolder(), and the refusal
        // test lists this directory to prove that nothing was written.
        qputenv("TMPDIR", temp.path().toUtf8());
        gerenciador.host = QStringLiteral("127.0.0.1");
        gerenciador.porta = QString::number(servidor.Port());
        gerenciador.grupo = QStringLiteral("grupo");
        gerenciador.usuario = QStringLiteral("clerk");
        // The `&` makes escaping visible: the cookie has to carry it as `s3gr%26do`, or the
        // password would be ambiguous among the other values.
        gerenciador.senha = QStringLiteral("s3gr&do");
        gerenciador.cnpj = QStringLiteral("11222333000181");
    }
    // The environment belongs to the whole process while the directory is deleted with `temp`, so
    // a later test must not inherit the path.
    void TearDown() override { qunsetenv("TMPDIR"); }

    QTemporaryDir temp;
    testsupport::LoopbackHttpServer servidor;
    xelpa::ParametrosManager gerenciador;
};

} // namespace

TEST_F(DanfeTest, BaixaOPdfDoGerenciadorEAbre) {
    // Two steps share one handler: the print request is answered with the address of the PDF as
    // plain text, and whatever is asked next gets the PDF itself.
    servidor.Handle([this](const testsupport::PeerRequest& r) {
        if (r.target.startsWith("/ManagerAPIWeb/nfe/imprime"))
            return testsupport::PeerReply{
                200, (servidor.Url() + QStringLiteral("/danfe/29248.pdf")).toUtf8(), {}, {}, false};
        return testsupport::PeerReply{200, "%PDF-1.4\n%danfe\n", {}, {}, false};
    });
    DanfeXml danfe(gerenciador);
    QStringList abertos;
    // Takes the place of the viewer, so no program starts; returning true reports the file as
    // opened.
    danfe.abre = [&](const QString& arquivo) {
        abertos << arquivo;
        return true;
    };
    danfe.btnPreviewClick(QLatin1String(kChaveNFe));
    const QString arquivo =
        QDir(os::TempFolder()).filePath(QLatin1String(kChaveNFe) + QStringLiteral(".pdf"));
    EXPECT_EQ(abertos, QStringList{arquivo});
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4\n%danfe\n");
    const QList<testsupport::PeerRequest> pedidos = servidor.Requests();
    // An ASSERT, because the indexing below would run past the list if a request were absent.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].method, "GET");
    EXPECT_EQ(pedidos[0].target, QByteArray("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + kChaveNFe + "&Url=1");
    EXPECT_TRUE(pedidos[0].Header("Cookie").contains("senha=s3gr%26do"));
    EXPECT_EQ(pedidos[1].target, "/danfe/29248.pdf");
}

// Nothing is asked for a key that is not a valid one, and nothing is written or opened from an
// address that is not the manager's own, nor anything that is not a PDF.
TEST_F(DanfeTest, RecusaChaveEnderecoEConteudoQueNaoServem) {
    // A good PDF is served in the key and address cases, so a refusal there can only come from the
    // key or the address.
    const QByteArray pdf = "%PDF-1.4\n";
    // The keys fail for different reasons: 43 characters is one short, 43 plus `2` has the right
    // length but a wrong last digit, and 40 plus `&x=1` is again 44 characters, so a length check
    // alone would let it into the query string.
    const struct {
        const char* nome;
        QString chave;
        QString endereco; // the manager's reply; empty: not asked
        QByteArray conteudo;
        const char* mensagem;
    } casos[] = {
        {"chave curta", QLatin1String(kChaveNFe).left(43), {}, pdf, "Chave de Acesso Inválida!"},
        {"dígito errado",
         QLatin1String(kChaveNFe).left(43) + QLatin1Char('2'),
         {},
         pdf,
         "Chave de Acesso Inválida!"},
        {"chave com parâmetro",
         QLatin1String(kChaveNFe).left(40) + QStringLiteral("&x=1"),
         {},
         pdf,
         "Chave de Acesso Inválida!"},
        {"outro servidor", QLatin1String(kChaveNFe), QStringLiteral("http://exemplo.invalid/danfe.pdf"), pdf,
         "O gerenciador de documentos respondeu um endereço de DANFE que não é o seu: "
         "http://exemplo.invalid"},
        {"arquivo local", QLatin1String(kChaveNFe), QStringLiteral("file:///etc/passwd"), pdf,
         "O gerenciador de documentos respondeu um endereço de DANFE que não é o seu: "},
        {"não é PDF", QLatin1String(kChaveNFe), QStringLiteral("/danfe.exe"), "MZ\x90\x00",
         "O gerenciador de documentos não devolveu o DANFE em PDF."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The server is shared by all the cases and its count keeps growing, so each case is
        // measured as a difference.
        const int antes = servidor.RequestCount();
        // Installed anew in each pass because it captures the current case by reference. An
        // address starting with `/` gets the server's own URL in front, since the port is known
        // only at run time; the others are sent as they stand.
        servidor.Handle([&](const testsupport::PeerRequest& r) {
            if (r.target.startsWith("/ManagerAPIWeb"))
                return testsupport::PeerReply{
                    200,
                    (c.endereco.startsWith(QLatin1Char('/')) ? servidor.Url() + c.endereco : c.endereco)
                        .toUtf8(),
                    {},
                    {},
                    false};
            return testsupport::PeerReply{200, c.conteudo, {}, {}, false};
        });
        DanfeXml danfe(gerenciador);
        bool aberto = false;
        danfe.abre = [&](const QString&) {
            return aberto = true;
        };
        const QString r = Recusa([&] { danfe.btnPreviewClick(c.chave); });
        // Compared as a prefix: some expected texts stop before the part of the message that
        // depends on the refused address.
        EXPECT_TRUE(r.startsWith(QString::fromUtf8(c.mensagem))) << S(r);
        EXPECT_FALSE(aberto);
        // The count shows where the refusal happens: 0 when the key is refused before any request,
        // 1 when the address is refused before the download, 2 when the file was fetched and its
        // content refused.
        EXPECT_EQ(servidor.RequestCount() - antes, c.endereco.isEmpty()                      ? 0
                                                   : c.endereco.startsWith(QLatin1Char('/')) ? 2
                                                                                             : 1);
        // Lists the whole directory instead of looking for one name, so a partial or differently
        // named file would fail too.
        EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    }
}

// The manager's login goes only to the manager's own scheme, host and port: a download address on
// the manager's host but another port gets the PDF asked without it.
TEST_F(DanfeTest, LoginSoParaOProprioGerenciador) {
    // Same host, different port: only the port tells this server from the manager.
    testsupport::LoopbackHttpServer outraPorta;
    outraPorta.Handle([](const testsupport::PeerRequest&) {
        return testsupport::PeerReply{200, "%PDF-1.4\n%danfe\n", {}, {}, false};
    });
    for (const bool proprio : {true, false}) {
        SCOPED_TRACE(proprio ? "the manager's own port" : "another port of its host");
        const QString endereco = (proprio ? servidor.Url() : outraPorta.Url()) + QStringLiteral("/d.pdf");
        servidor.Handle([&](const testsupport::PeerRequest& r) {
            if (r.target.startsWith("/ManagerAPIWeb"))
                return testsupport::PeerReply{200, endereco.toUtf8(), {}, {}, false};
            return testsupport::PeerReply{200, "%PDF-1.4\n%danfe\n", {}, {}, false};
        });
        const int antes = outraPorta.RequestCount();
        DanfeXml danfe(gerenciador);
        danfe.abre = [](const QString&) {
            return true;
        };
        danfe.btnPreviewClick(QLatin1String(kChaveNFe));
        // The manager's own server also received the address request, so only its last entry is
        // the download. The other server should see nothing but the download, so everything since
        // `antes` is taken and a stray extra request would fail the size check.
        const QList<testsupport::PeerRequest> pedidos =
            proprio ? servidor.Requests().mid(servidor.RequestCount() - 1) : outraPorta.Requests().mid(antes);
        ASSERT_EQ(pedidos.size(), 1);
        EXPECT_EQ(pedidos[0].target, "/d.pdf");
        EXPECT_EQ(pedidos[0].Header("Cookie").isEmpty(), !proprio) << pedidos[0].raw.toStdString();
        // Searches the raw request, so the password would be found outside the Cookie header as
        // well.
        EXPECT_EQ(pedidos[0].raw.contains("s3gr"), proprio) << "the password nowhere else";
    }
    // Scheme, host and effective port must all agree: equal explicit ports do not make up for http
    // against https, host case and path do not count, and a missing https port equals 443.
    EXPECT_FALSE(MesmaOrigem(QUrl(QStringLiteral("http://h:80/")), QUrl(QStringLiteral("https://h:80/"))));
    EXPECT_TRUE(MesmaOrigem(QUrl(QStringLiteral("http://H/a")), QUrl(QStringLiteral("http://h:80/b"))));
    EXPECT_TRUE(MesmaOrigem(QUrl(QStringLiteral("https://h/a")), QUrl(QStringLiteral("https://h:443/b"))));
    EXPECT_FALSE(MesmaOrigem(QUrl(QStringLiteral("https://h/a")), QUrl(QStringLiteral("https://h:8443/b"))));
}

namespace {

// Holds one LateraisImportacaoXml at a time. Each call of Laterais destroys the previous object,
// so a reference returned earlier must not be used afterwards; the grids belong to the importer
// and keep their rows. `pesquisas` is not cleared between calls, so index 0 stays the test's first
// search.
class LateraisTest : public GravacaoTest {
protected:
    // The search dialog answers `resposta` (empty: nothing chosen) and keeps what it was asked.
    LateraisImportacaoXml& Laterais(ImportadorXml& i, const QString& resposta) {
        laterais = std::make_unique<LateraisImportacaoXml>(i.Porta(), i.Linhas(), i.Itens(), i.contexto);
        i.Itens().escolhe = [this, resposta](const PesquisaXml& p) {
            // Kept so that a test can run the search's SQL with its values later; the replaced
            // dialog never executes it.
            pesquisas.push_back(p);
            return QVariant(resposta);
        };
        return *laterais;
    }
    std::unique_ptr<LateraisImportacaoXml> laterais;
    std::vector<PesquisaXml> pesquisas;
};

} // namespace

// A report of the issuer's customer (or of its head office) chosen: its first item goes into the
// grid; an issuer that is no customer cannot add reports, nor can a report without items be added.
// The company's CNPJ goes to the document manager in its normal form: its letters kept.
TEST_F(LateraisTest, CnpjDaEmpresaAoGerenciadorComSuasLetras) {
    // Mixed case and punctuation on purpose: `12.abc.345/01DE-35` must lose its dots, slash and
    // dash and come out in capitals as the 14 characters `12ABC34501DE35`.
    Sql(QStringLiteral(
        "UPDATE xelpa_fis.empresa SET cgc = '12.abc.345/01DE-35' WHERE codigo_empresa = 990031"));
    Sql(QStringLiteral("INSERT INTO xelpa_nfe.parametros (codigo_empresa, xml_host, xml_porta, xml_grupo, "
                       "xml_usuario) VALUES (990031, '127.0.0.1', '8080', 'grupo', 'clerk')"));
    EXPECT_EQ(DanfeXml::GerenciadorDaEmpresa(core::Chave(qint64(xml_import_teste::kEmpresa))).cnpj,
              "12ABC34501DE35");
}

TEST_F(LateraisTest, BoletinsDeOcorrenciaDoCliente) {
    ImportadorXml& i = Carrega();
    LateraisImportacaoXml& l = Laterais(i, QStringLiteral("990801"));
    // Expected messages are queued before the action that shows them. At this point the issuer has
    // no customer row yet.
    dialogs.Expect(QStringLiteral("Cliente não encontrado! "));
    EXPECT_EQ(S(Recusa([&] { l.btnAdicionaBOClick(); })), "<abort>");
    // The refusal comes before the search is opened.
    EXPECT_TRUE(pesquisas.empty());

    // Customer 990021 carries the issuer's CNPJ, and 990022 is tied to it only through cgc_matriz.
    // Report 990801 belongs to the branch and has an item; 990802 belongs to the head office and
    // has none.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_fin.cliente (codigo_cliente, id_entidade, cgc, razao_social) VALUES
  (990021, 990001, '75277525000178', 'FRIGORIFICO DA AMOSTRA LTDA'),
  (990022, NULL, '75277525000259', 'FILIAL DA AMOSTRA');
UPDATE xelpa_fin.cliente SET cgc_matriz = '75277525000178' WHERE codigo_cliente = 990022;
INSERT INTO xelpa_mat.nota_saida (sequencial_nota_saida, codigo_empresa, nota_saida, sequencial_pedido)
  VALUES (990202, 990031, 8888, 990701);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, data, codigo_empresa, codigo_cliente,
  sequencial_pedido, gera_recepcao_fisica, operacao, nota_entrada) VALUES
  (990801, DATE '2026-07-01', 990031, 990022, 990701, 1, 'P', 0), (990802, DATE '2026-07-02', 990031, 990021, 990702, 0, 'I', 0);
INSERT INTO xelpa_ven.boletim_ocorrencia_dev_item (id_boletim_ocorrencia_dev, sequencial_item_pedido, operacao)
  VALUES (990801, 1, 'P'))"));
    // The same object that refused a moment ago now succeeds, so the customer is looked up at each
    // click and not remembered from the first.
    l.btnAdicionaBOClick();
    // The issuer's own customer code, although the chosen report is the branch's.
    EXPECT_EQ(l.ClienteBOCodigo.valor(), 990021);
    ASSERT_EQ(pesquisas.size(), 1u);
    EXPECT_EQ(pesquisas[0].campoPadrao, 1);
    EXPECT_EQ(pesquisas[0].operador, 1);
    auto oferecidos = xelpa::AbreConsulta(pesquisas[0].sql, pesquisas[0].valores);
    EXPECT_EQ(oferecidos->RecordCount(), 2); // its own and its branch's
    db::MemDataSet& bo = i.RxMemoryBO;
    ASSERT_EQ(bo.RecordCount(), 1);
    // 8888 is the outgoing invoice of the report's order 990701, `Sim` comes from
    // gera_recepcao_fisica = 1 and `Parcial` from operacao `P`.
    EXPECT_EQ(S(QStringLiteral("%1|%2|%3|%4")
                    .arg(bo.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).AsString(),
                         bo.FieldByName(QStringLiteral("NF")).AsString(),
                         bo.FieldByName(QStringLiteral("DESC_RECEPCAO_FISICA")).AsString(),
                         bo.FieldByName(QStringLiteral("TIPO_DEVOLUCAO")).AsString())),
              "990801|8888|Sim|Parcial");

    // From here `l` is gone. The row it added is still in the importer's grid, which is why the
    // refusal below must leave the count at 1 and the deletion can go through `semItens`.
    LateraisImportacaoXml& semItens = Laterais(i, QStringLiteral("990802"));
    dialogs.Expect(QStringLiteral(
        "Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
    EXPECT_EQ(S(Recusa([&] { semItens.btnAdicionaBOClick(); })), "<abort>");
    EXPECT_EQ(bo.RecordCount(), 1);

    dialogs.Expect(QStringLiteral("Confirma exclusão do registro selecionado?"), ui::mrYes);
    semItens.btnExcluiBOClick();
    EXPECT_EQ(bo.RecordCount(), 0);
}

TEST_F(LateraisTest, OrdensDeCompraDeAnimais) {
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_ven.entidade (id_entidade, nome) VALUES (990003, 'Pecuarista da Serra');
INSERT INTO xelpa_pec.pecuarista (id_pecuarista, id_entidade) VALUES (990901, 990003);
INSERT INTO xelpa_pec.propriedade_rural (id_propriedade_rural, id_pecuarista, descricao) VALUES (990902, 990901, 'Fazenda Alta');
INSERT INTO xelpa_pec.ordem_compra_gado (id_ordem_compra_gado, valor_total, data_emissao, id_propriedade_rural)
  VALUES (990301, 12345.60, DATE '2026-07-01', 990902), (990302, 0, DATE '2026-07-02', 990902))"));
    ImportadorXml& i = Carrega();
    LateraisImportacaoXml& l = Laterais(i, QStringLiteral("990301"));
    l.btnAdicionaOcAnimaisClick();
    ASSERT_EQ(pesquisas.size(), 1u);
    EXPECT_EQ(pesquisas[0].campoPadrao, 4);
    auto oferecidas = xelpa::AbreConsulta(pesquisas[0].sql, pesquisas[0].valores);
    ASSERT_EQ(oferecidas->RecordCount(), 1); // a value above zero only
    EXPECT_EQ(oferecidas->FieldByName(QStringLiteral("Valor")).AsString(), "12.345,60");
    db::MemDataSet& oc = i.RxMemoryOcAnimais;
    ASSERT_EQ(oc.RecordCount(), 1);
    // The grid keeps the plain number 12345.6, while the search shows the same value formatted as
    // 12.345,60.
    EXPECT_EQ(S(QStringLiteral("%1|%2|%3|%4")
                    .arg(oc.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).AsString(),
                         oc.FieldByName(QStringLiteral("PECUARISTA")).AsString(),
                         oc.FieldByName(QStringLiteral("PROPRIEDADE")).AsString(),
                         oc.FieldByName(QStringLiteral("VALOR_TOTAL")).AsString())),
              "990301|Pecuarista da Serra|Fazenda Alta|12345.6");
    // Answering no must leave the row where it is.
    dialogs.Expect(QStringLiteral("Confirma exclusão do registro selecionado?"), ui::mrNo);
    l.btnExcluiOcAnimaisClick();
    EXPECT_EQ(oc.RecordCount(), 1);
}

// The supplier's contracts with something still pending, the contract's open instalments, and the
// due date checked when it is left, not when an instalment is chosen.
TEST_F(LateraisTest, ContratoDeDespesaEParcela) {
    // Contract 990401 has three unpaid instalments, but 990503 is already tied to entry invoice
    // 990601. Contract 990402 is fully paid and 990403 belongs to another supplier, so neither may
    // be offered.
    Comandos(QStringLiteral(R"(
INSERT INTO xelpa_fin.contrato (id_contrato, descricao, codigo_fornecedor) VALUES
  (990401, 'Manutenção das câmaras', 990011), (990402, 'Contrato quitado', 990011), (990403, 'De outro', 990012);
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, numero_titulo, id_contrato, data_vencimento, valor,
  data_baixa, sequencial_nota_entrada) VALUES
  (990501, 'CT-1', 990401, current_date - 1, 1500.50, NULL, NULL),
  (990502, 'CT-2', 990401, current_date + 30, 1500.50, NULL, NULL),
  (990503, 'CT-3', 990401, current_date + 60, 99, NULL, NULL),
  (990504, 'CQ-1', 990402, current_date, 10, current_date, NULL),
  (990505, 'OU-1', 990403, current_date, 10, NULL, NULL);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, sequencial_titulo_pagar)
  VALUES (990601, 990031, 990503))"));
    ImportadorXml& i = Carrega();
    {
        const core::Chave fornecedor = i.Parte().codigoFornecedor;
        i.DefineFornecedor(core::Chave());
        LateraisImportacaoXml& l = Laterais(i, QStringLiteral("990401"));
        // Filled in beforehand so that the check after the refusal can show the field being
        // emptied.
        l.contrato.contrato = QStringLiteral("990401");
        dialogs.Expect(QStringLiteral("É necessário informar o fornecedor!"));
        EXPECT_EQ(S(Recusa([&] { l.btnContratoClick(); })), "<abort>");
        EXPECT_TRUE(l.contrato.contrato.isEmpty());
        // Put back because the contract search further down needs the supplier again.
        i.DefineFornecedor(fornecedor);
    }
    auto contratos = xelpa::AbreConsulta(
        LateraisImportacaoXml::PesquisaContratos(core::Chave(qint64(kFornecedor))).sql,
        LateraisImportacaoXml::PesquisaContratos(core::Chave(qint64(kFornecedor))).valores);
    ASSERT_EQ(contratos->RecordCount(), 1);
    // Two instalments of 1500.50 make 3001.00; the 99 of the instalment taken by another invoice
    // is not counted.
    EXPECT_EQ(contratos->FieldByName(QStringLiteral("Valor Pendente")).AsString(), "3.001,00");

    LateraisImportacaoXml& l = Laterais(i, QStringLiteral("990401"));
    l.btnContratoClick();
    EXPECT_EQ(S(l.contrato.descricao), "Manutenção das câmaras");
    auto parcelas = xelpa::AbreConsulta(LateraisImportacaoXml::PesquisaParcelas(core::Chave(990401)).sql,
                                        LateraisImportacaoXml::PesquisaParcelas(core::Chave(990401)).valores);
    EXPECT_EQ(parcelas->RecordCount(), 2); // the one another invoice took is left out

    LateraisImportacaoXml& p = Laterais(i, QStringLiteral("990501"));
    // A new object starts without a contract, so the one whose instalments are searched is given
    // by hand.
    p.contrato.contrato = QStringLiteral("990401");
    p.btnParcelaClick();
    EXPECT_EQ(p.SeqTituloPagar.valor(), 990501);
    EXPECT_EQ(S(QStringLiteral("%1|%2|%3").arg(p.contrato.parcela, p.contrato.valor, p.NumeroTitulo)),
              "CT-1|1.500,50|CT-1");
    // Yesterday's date is accepted here without any message, though the same date is refused on
    // leaving the field below.
    EXPECT_EQ(p.contrato.vencimento, QDate::currentDate().addDays(-1));
    dialogs.Expect(
        QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da "
                       "parcela do título do contrato!"));
    // Entry today against a due date of yesterday is refused when the second argument is true. The
    // same dates pass with false, and equal dates pass with true, so the limit itself is allowed.
    // The last two calls have no expectation of their own: an exception would fail the test.
    EXPECT_EQ(S(Recusa([&] { p.edtDataVencimentoExit(QDate::currentDate(), true); })), "<abort>");
    p.edtDataVencimentoExit(QDate::currentDate(), false);
    p.edtDataVencimentoExit(QDate::currentDate().addDays(-1), true);
}

TEST_F(LateraisTest, PesquisaDeCategoria) {
    ImportadorXml& i = Carrega();
    EXPECT_EQ(Laterais(i, QStringLiteral("990101")).b_PesquisaClick(),
              std::optional<QString>(QStringLiteral("990101")));
    ASSERT_EQ(pesquisas.size(), 1u);
    EXPECT_EQ(pesquisas[0].campoPadrao, 2);
    EXPECT_EQ(pesquisas[0].operador, 3);
    // An empty answer comes back as an empty optional, not as an empty code, so the caller can
    // tell a cancelled search from a choice.
    EXPECT_FALSE(Laterais(i, QString()).b_PesquisaClick());
}

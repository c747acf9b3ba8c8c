// Each public NF-e 4.00 and CT-e 3.00 sample imported through the real screen over the demo
// installation, as a clerk does it: the document bound and loaded, the entry category typed (its exit
// maps the items by the supplier's remembered products and the category's remembered codes, seeded
// from the document), what the mapping leaves open typed into the grid, "&Importar", the editor opened
// on the new invoice and left. The stored items, taxes and payables then agree with the document's
// own totals (vProd, vNF, vICMS, vIPI, the instalments).

#include "ItensTeste.h"
#include "support/DemoFixture.h"
#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/screens/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/shared/NormalizaDepara.h"

#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include <QDateEdit>
#include <pugixml.hpp>

namespace {

using namespace xml_import;

// Adds nothing to its base and only gives the suite its name; Sessao, Sql, Scalar, lista, editor,
// dialogs and modals are all inherited.
class AmostrasImportadas : public registro::EditorDemoTest {};

// The own CFOP a supplier's CFOP maps to: the entry of the same operation in the direction the
// document comes from.
QString CfopProprio(const QString& de, bool cte, bool mesmoEstado) {
    // For a CT-e the supplier's CFOP is not read at all: only the state decides between 1353 and
    // 2353.
    if (cte)
        return mesmoEstado ? QStringLiteral("1353") : QStringLiteral("2353");
    // An NF-e item must have a CFOP, because the first character is taken without a check for an
    // empty text.
    const QChar d = de.at(0);
    // Here the direction comes from the first digit and the state is ignored: 5 becomes 1, 6
    // becomes 2 and anything else becomes 3.
    const QChar p = d == QLatin1Char('5')   ? QLatin1Char('1')
                    : d == QLatin1Char('6') ? QLatin1Char('2')
                                            : QLatin1Char('3');
    // The last three digits stay, so 6102 gives 2102.
    return p + de.mid(1);
}

// Returns text rather than a number because the stored and expected values are compared as
// strings, which makes the two decimals part of the result.
QString ValorDe(pugi::xml_node no, std::initializer_list<std::string_view> caminho) {
    const QString t = Texto(no, caminho);
    // A missing or empty element counts as 0.00. Halves go to the even digit, so 0.125 gives 0.12.
    return t.isEmpty() ? QStringLiteral("0.00")
                       : core::Decimal::FromString(t).Round(2, core::RoundingMode::HalfEven).ToString();
}

} // namespace

// The samples run one after another on the same database and the same list, so rows of earlier
// samples are still there for later ones. That is why keys are derived from the sample's number
// and shared rows are inserted only when absent.
TEST_F(AmostrasImportadas, CadaAmostraViraUmaNotaCompletaQueOEditorAbre) {
    Sessao(1);
    // The file name also tells the kind: a name beginning with "cte-" is read as a CT-e and any
    // other as an NF-e, so a new sample must follow this.
    const char* const amostras[] = {
        "35180834128745000152550010000474281920007498-nfe.xml",
        "35180834128745000152550010000476051695511860-nfe.xml",
        "41170706117473000150550010000463202612756525-procNFe.xml",
        "42220575277525000178550030000292481295366801-procNFe.xml",
        "NFe35200159594315000157550010000000012062777161.xml",
        "cte-3.00-43120178408960000182570010000000041000000047.xml",
        "cte-3.00-hom-com-prot.xml",
    };
    // The key 990101 is written out again in the mappings below and in the text typed into the
    // category field; all of them must agree.
    Sql(QStringLiteral(
        "INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, ativa) "
        "VALUES (990101, 'Compra importada', 1)"));
    // Compared with the issuer's state, this decides the CFOP of a CT-e.
    const QString ufEmpresa =
        Scalar(QStringLiteral("SELECT uf FROM xelpa_fis.empresa WHERE codigo_empresa = 1"));
    int n = 0;
    for (const char* amostra : amostras) {
        SCOPED_TRACE(amostra);
        ++n;
        // The same bytes feed the document read here and the screen, so the expected values and
        // the stored ones come from one text.
        const QByteArray xml = xml_import_teste::ComDigitoDaChave(xml_import_teste::Fixture(amostra));
        const bool cte = QByteArray(amostra).startsWith("cte-");
        // The nodes taken from it are only handles into the parsed document, so it has to live
        // until the totals are compared at the end of the pass.
        const DocumentoXml doc(xml, cte ? TipoXml::CTe : TipoXml::NFe);
        const pugi::xml_node info = doc.Info();
        const pugi::xml_node emitente = Filho(info, "emit");
        const QString cnpj = Texto(emitente, {"CNPJ"});
        const QString uf = Texto(emitente, {"enderEmit", "UF"});
        // The first sample has number 1 and gets entity 990701 and supplier 990801; the next gets
        // 990702 and 990802.
        const QString entidade = QString::number(990700 + n), fornecedor = QString::number(990800 + n);

        // The issuer, its remembered products (one material each) and the category's remembered codes.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, uf, ativa) "
                "VALUES (%1, %1, 'EMITENTE %1', '%2', '%3', 1)")
                .arg(entidade, cnpj, uf));
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade, uf, "
                "situacao) VALUES (%1, 'EMITENTE %2', '%3', %2, '%4', 'A')")
                .arg(fornecedor, entidade, cnpj, uf));
        // Holds one entry for each product prepared. Its size numbers the materials and is later
        // the expected count of grid rows and stored items of an NF-e.
        QStringList codigos;
        // Prepares one product from its unit to its tax mappings and returns the material's key,
        // which the CT-e branch needs for typing it into the grid.
        auto lembra = [&](const QString& codigo, const QString& unidade, const QString& cfop,
                          const IcmsXml& icms, const TributoXml& ipi, const TributoXml& cofins) {
            // The size is read before the code is appended, so the first sample starts at 991100
            // and goes on with 991101. A sample has room for 100 products before it reaches the
            // keys of the next.
            const QString material = QString::number(991000 + n * 100 + codigos.size());
            codigos << codigo;
            // Units are stored in upper case here, in the material and in the conversion alike, so
            // "kg" and "KG" meet in one row. Samples share units, hence the conflict clause.
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES "
                    "(upper('%1'), 'Unidade %1') ON CONFLICT DO NOTHING")
                    .arg(unidade));
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, "
                    "aplicacao_direta, codigo_almoxarifado) VALUES (%1, 'MATERIAL %1', upper('%2'), 'D', 0, "
                    "1)")
                    .arg(material, unidade));
            // With a factor of 1 the quantity in the document's unit is also the quantity in the
            // material's unit.
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, "
                    "fator_conversao) VALUES (%1, upper('%2'), 1)")
                    .arg(material, unidade));
            Sql(QStringLiteral("INSERT INTO xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) "
                               "VALUES (1, %1, 1)")
                    .arg(material));
            // The CT-e passes an empty code, so no product is remembered for it and its material
            // has to be typed on the screen.
            if (!codigo.isEmpty())
                Sql(QStringLiteral(
                        "INSERT INTO xelpa_mat.material_fornecedor (sequencial_material_fornecedor, "
                        "codigo_fornecedor, codigo_material, codigo_material_fornecedor) VALUES "
                        "(nextval('xelpa_mat.sq_material_fornecedor'), %1, %2, '%3')")
                        .arg(fornecedor, material, CodigoFornecedorDepara(codigo)));
            const QString proprio = CfopProprio(cfop, cte, uf == ufEmpresa);
            // Only a CFOP beginning with 1 is stored as DE; those beginning with 2 or 3 are FE. A
            // CFOP that already exists keeps its row.
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, "
                    "operacao) VALUES (%1, 'Entrada %1', '%2', 'E') ON CONFLICT DO NOTHING")
                    .arg(proprio,
                         proprio.startsWith(QLatin1Char('1')) ? QStringLiteral("DE") : QStringLiteral("FE")));
            // The PIS/COFINS credit the CFOP allows, as the demo's CFOPs have it.
            for (const auto& [tabela, coluna, credito] :
                 {std::tuple{"base_credito_cfop", "codigo_base_credito", "13"},
                  std::tuple{"tipo_credito_cfop", "codigo_tipo_credito", "101"}})
                Sql(QStringLiteral("INSERT INTO xelpa_fis.%1 (%2, codigo_natureza_operacao) SELECT '%3', %4 "
                                   "WHERE NOT EXISTS (SELECT 1 FROM xelpa_fis.%1 WHERE "
                                   "codigo_natureza_operacao = %4)")
                        .arg(QLatin1String(tabela), QLatin1String(coluna), QLatin1String(credito), proprio));
            Sql(QStringLiteral("INSERT INTO xelpa_mat.depara_natureza_operacao VALUES "
                               "(nextval('xelpa_mat.sq_depara_natureza_operacao'), "
                               "990101, %1, %2) ON CONFLICT DO NOTHING")
                    .arg(cfop, proprio));
            // A rate of "12.00" leads to 000, while "0.00" or no rate leads to 090. All samples
            // share the category, so where the table refuses a duplicate, the first item that
            // brought a situation decides for the later ones.
            Sql(QStringLiteral("INSERT INTO xelpa_mat.depara_situacao_tributaria VALUES "
                               "(nextval('xelpa_mat.sq_depara_situacao_tributaria'), 990101, '%1', '%2') ON "
                               "CONFLICT DO NOTHING")
                    .arg(SituacaoIcmsDepara(SituacaoDe(icms.cst)),
                         // ICMS charged at a rate is credited; any other is "Outras".
                         !icms.aliquota.isEmpty() &&
                                 core::Decimal::FromString(icms.aliquota) > core::Decimal()
                             ? QStringLiteral("000")
                             : QStringLiteral("090")));
            // A CT-e passes an empty tax here, which is not 50 and therefore maps to 49.
            Sql(QStringLiteral(
                    "INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi VALUES "
                    "(nextval('xelpa_mat.sq_depara_st_ipi'), 990101, '%1', '%2') ON CONFLICT DO NOTHING")
                    .arg(SituacaoIpiDepara(SituacaoDe(ipi.cst)),
                         // A taxed exit's IPI is credited; any other is an other entry.
                         SituacaoDe(ipi.cst) == QLatin1String("50") ? QStringLiteral("00")
                                                                    : QStringLiteral("49")));
            // Without a situation there is nothing to map from, so no row is written; each one
            // present leads to 50.
            if (const QString c = SituacaoPisCofinsDepara(cofins.cst); !c.isEmpty())
                Sql(QStringLiteral("INSERT INTO xelpa_mat.depara_st_pis_cofins VALUES "
                                   "(nextval('xelpa_mat.sq_depara_st_pis_cofins'), 990101, '%1', '50') ON "
                                   "CONFLICT DO NOTHING")
                        .arg(c));
            return material;
        };
        // Stays empty for an NF-e, whose materials come from the remembered products.
        QString material;
        if (cte) {
            material = lembra(QString(), QStringLiteral("UN"), Texto(info, {"ide", "CFOP"}),
                              retornaImpostoICMSCTe(Filho(info, "imp")), {}, {});
            // The documents the CT-e carries: closed inbound invoices of the company.
            for (const pugi::xpath_node& c : info.select_nodes("//*[local-name()='chave']"))
                Sql(QStringLiteral(
                        "INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, "
                        "codigo_empresa, nota_entrada, "
                        "situacao, chave_acesso_nfe) SELECT nextval('xelpa_mat.sq_nota_entrada'), 1, 1, 'F', "
                        "'%1' "
                        "WHERE NOT EXISTS (SELECT 1 FROM xelpa_mat.nota_entrada WHERE codigo_empresa = 1 "
                        "AND chave_acesso_nfe = '%1')")
                        .arg(QString::fromUtf8(c.node().child_value()).trimmed()));
        } else {
            for (pugi::xml_node det = Filho(info, "det"); det; det = ProximoIrmao(det, "det")) {
                const pugi::xml_node prod = Filho(det, "prod"), imposto = Filho(det, "imposto");
                // A code that occurs again is not prepared twice, and the CFOP and tax situations
                // of its later lines are not mapped. The check on the grid's row count therefore
                // expects one row for each distinct code.
                if (!codigos.contains(Texto(prod, {"cProd"})))
                    lembra(Texto(prod, {"cProd"}), Texto(prod, {"uCom"}), Texto(prod, {"CFOP"}),
                           retornaImpostoICMS(Filho(imposto, "ICMS")),
                           retornaImpostoIPI(Filho(imposto, "IPI")),
                           retornaImpostoCOFINS(Filho(imposto, "COFINS")));
            }
        }

        // The clerk's road on the screen.
        auto* form = new xelpa::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(lista.get());
        // Becomes null by itself if the form is destroyed during the import, which makes the
        // delete further down harmless in both cases.
        QPointer<QWidget> vivo(form);
        ImportadorXml& i = form->Importador();
        i.CodigoEmpresa = core::Chave(1);
        i.nEspecie = cte ? QStringLiteral("CTE") : QStringLiteral("NFE");
        // The prefix is taken off so that the bare key remains. The copy is needed because remove
        // changes the string it is called on.
        i.nChaveAcesso = QString(doc.Chave()).remove(QStringLiteral("NFe")).remove(QStringLiteral("CTe"));
        form->ExecutaWS(xml, i.nEspecie);
        form->setWindowState(Qt::WindowNoState);
        form->resize(1366, 768);
        testsupport::MostraAtiva(*form);
        // The date goes in before the category, because leaving the category field already starts
        // the mapping.
        form->edt_Data->setDate(QDate::currentDate());
        testsupport::Digita(*form, QStringLiteral("edt_CategoriaEntrada"), QStringLiteral("990101"));
        // Return makes the field lose the focus, and it is that exit, not the typing, that maps
        // the items.
        QTest::keyClick(form->edt_CategoriaEntrada, Qt::Key_Return);
        ui::DBGrid& grade = *form->cxGrid1DBBandedTableView1;
        // A fatal check, since the steps that follow type into row 0 and then import what the grid
        // holds.
        ASSERT_EQ(grade.model()->rowCount(), cte ? 1 : codigos.size());
        if (cte) {
            // A CT-e's freight item: the material and the PIS/COFINS situation typed in.
            xml_import_teste::Digita(grade, 0, "ProdutoPara", material);
            xml_import_teste::Digita(grade, 0, "CofinsPara", QStringLiteral("50"));
            // Closes the edit that the typing left open, so that the row is complete before the
            // import reads it.
            i.RxMemoryData.Post();
        }
        // The message and the editor both appear while the import button's click is still running,
        // so their answers must be arranged before it.
        dialogs.ExpectContaining(QStringLiteral(" - Dados Importados com sucesso."));
        modals.Drive(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](QDialog&) {
            // On the sample the editor's own checks find clean, the clerk reopens the invoice the
            // save closed and closes it again in the editor.
            if (QByteArray(amostra).startsWith("42220575277525000178")) {
                const QString nota =
                    lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsString();
                // Queries the database again on each call, so it shows what the editor has stored
                // and not what the list's dataset still holds.
                const auto situacao = [&] {
                    return Scalar(QStringLiteral("SELECT situacao FROM xelpa_mat.nota_entrada WHERE "
                                                 "sequencial_nota_entrada = %1")
                                      .arg(nota));
                };
                EXPECT_EQ(situacao(), QStringLiteral("F"));
                // The same button works both ways: the first click takes the invoice from F to A
                // and the second back to F.
                editor->b_conferir_nota->click();
                EXPECT_EQ(situacao(), QStringLiteral("A"));
                editor->b_conferir_nota->click();
                EXPECT_EQ(situacao(), QStringLiteral("F"));
            }
            // The question about changed data is expected only when the dataset is modified.
            // Answering no leaves the invoice as the import stored it, which the comparison below
            // relies on.
            if (lista->Q_Nota_Entrada->Modified())
                dialogs.Expect(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mrNo);
            // An invoice in state D brings one more question on leaving, and only yes lets the
            // editor close.
            if (lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO")).AsString() ==
                QLatin1String("D"))
                dialogs.Expect(
                    QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                    ui::mrYes);
            // Comes last because both expectations have to be registered before the exit asks its
            // questions.
            editor->B_Sair->click();
        });
        form->B_Grava->click();
        // A deleteLater would otherwise wait for an event loop that the test does not run.
        // Handling it now lets the pointer show whether the form is already gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete vivo.data();
        // The list is shared by all samples, so the flag is put back before the next one starts.
        lista->notaGeradaPorImportacao = false;

        // What was stored against the document's totals.
        const QString chave = QString(doc.Chave()).remove(QStringLiteral("NFe"));
        // Cancelled invoices, state C, do not count as a result.
        const QString nota =
            Scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM xelpa_mat.nota_entrada WHERE "
                                  "codigo_empresa = 1 AND chave_acesso_nfe = '%1' AND situacao <> 'C'")
                       .arg(chave));
        // Stops the whole test, not just this sample, as the query below has no key to work with.
        ASSERT_FALSE(nota.isEmpty());
        // The goods value adds the discount back, as vProd is stated before it: 95.00 stored with
        // a discount of 5.00 counts as 100.00. concat_ws leaves out nulls, so a missing sum
        // shortens the text and fails the comparison, while the coalesce keeps a place, "-", for
        // an invoice without payables.
        const QString guardado = Scalar(
            QStringLiteral(
                "SELECT concat_ws('|', n.valor_total, (SELECT count(*) FROM xelpa_mat.item_entrada i WHERE "
                "i.sequencial_nota_entrada = n.sequencial_nota_entrada), (SELECT sum(i.valor_mercadoria + "
                "i.valor_desconto_item) FROM xelpa_mat.item_entrada i WHERE i.sequencial_nota_entrada = "
                "n.sequencial_nota_entrada), (SELECT sum(i.valor_icms_nfe) FROM xelpa_mat.item_entrada i "
                "WHERE "
                "i.sequencial_nota_entrada = n.sequencial_nota_entrada), (SELECT sum(i.valor_ipi) FROM "
                "xelpa_mat.item_entrada i WHERE i.sequencial_nota_entrada = n.sequencial_nota_entrada), "
                "coalesce((SELECT string_agg(t.valor::text, ',' ORDER BY t.data_vencimento) FROM "
                "xelpa_fin.titulo_pagar t "
                "WHERE t.sequencial_nota_entrada = n.sequencial_nota_entrada), '-'), n.situacao <> 'A') "
                "FROM xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = %1")
                .arg(nota));
        // Must be filled in the order of the query: total, item count, goods, ICMS, IPI, payables
        // and the state flag.
        QStringList esperado;
        if (cte) {
            const QString total = ValorDe(info, {"vPrest", "vTPrest"});
            const IcmsXml icms = retornaImpostoICMSCTe(Filho(info, "imp"));
            QStringList parcelas;
            // A CT-e's payables are its `fat` and what follows it, as the category's exit makes them.
            for (const pugi::xpath_node& f :
                 info.select_nodes("//*[local-name()='fat']/*[local-name()='vOrig']"))
                parcelas << core::Decimal::FromString(QString::fromUtf8(f.node().child_value()))
                                .Round(2, core::RoundingMode::HalfEven)
                                .ToString();
            // The single freight item carries the whole service value, so the total appears both
            // as the invoice's and as the goods' value.
            esperado << total << QStringLiteral("1") << total
                     << (icms.valor.isEmpty() ? QStringLiteral("0.00")
                                              : core::Decimal::FromString(icms.valor)
                                                    .Round(2, core::RoundingMode::HalfEven)
                                                    .ToString())
                     << QStringLiteral("0.00")
                     << (parcelas.isEmpty() ? QStringLiteral("-") : parcelas.join(QLatin1Char(',')));
        } else {
            const pugi::xml_node total = Filho(Filho(info, "total"), "ICMSTot");
            QStringList parcelas;
            // Instalments are taken in document order, while the query sorts by due date; the
            // texts can only agree when a sample lists them by date.
            for (pugi::xml_node d = Filho(Filho(info, "cobr"), "dup"); d; d = ProximoIrmao(d, "dup"))
                parcelas << ValorDe(d, {"vDup"});
            // The ICMS credited: the document's, and the credit a supplier of the Simples Nacional
            // grants on its items (vCredICMSSN, outside vICMS).
            core::Decimal icms = core::Decimal::FromString(ValorDe(total, {"vICMS"}));
            // The credits are added at full precision and only the sum is rounded.
            for (const pugi::xpath_node& c : info.select_nodes("//*[local-name()='vCredICMSSN']"))
                icms += core::Decimal::FromString(QString::fromUtf8(c.node().child_value()));
            esperado << ValorDe(total, {"vNF"}) << QString::number(codigos.size())
                     << ValorDe(total, {"vProd"}) << icms.Round(2, core::RoundingMode::HalfEven).ToString()
                     << ValorDe(total, {"vIPI"})
                     << (parcelas.isEmpty() ? QStringLiteral("-") : parcelas.join(QLatin1Char(',')));
        }
        // PostgreSQL writes a true boolean as "t" here: the invoice must have left state A,
        // whether it is now closed or has divergences.
        esperado << QStringLiteral("t");
        // Not fatal, so a mismatch in one sample still lets the others run. The conversion to
        // std::string makes googletest print both texts readably.
        EXPECT_EQ(guardado.toStdString(), esperado.join(QLatin1Char('|')).toStdString());
    }
}

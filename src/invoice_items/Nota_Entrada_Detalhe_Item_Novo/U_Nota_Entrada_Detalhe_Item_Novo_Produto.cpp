// The item editor's product entry: product, supplier's code, warehouse, direct application,
// remittance note and the reception-warehouse check.
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "invoice_items/ItemImpostosEdicao.h"
#include "invoice_items/ServicosNotaEntrada.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QLineEdit>
#include <QToolButton>

namespace invoice_items {

namespace {

// An unregistered material gives an empty situation, so a comparison with 'B' is simply false. The
// code is bound as text.
QString situacaoMaterial(const QVariant& codigoMaterial) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT SITUACAO FROM XELPA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        {{QStringLiteral("CODIGO_MATERIAL"), codigoMaterial.toString()}});
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SITUACAO")).AsString();
}

// The stored function's purchase unit for the material on the invoice; Null on any failure.
QVariant unidadeCompra(const QVariant& nota, const QVariant& material) {
    // The unit is only a suggestion, so a failure of the stored function must not stop the entry
    // of the item; defineUnidadeCompra leaves the field as it is when it gets Null.
    try {
        return xelpa::AbreConsulta(
                   QStringLiteral("SELECT XELPA_MAT.F_UNIDADE_COMPRA(:NOTA, :MATERIAL) UNIDADE"),
                   {{QStringLiteral("NOTA"), nota.toLongLong()}, {QStringLiteral("MATERIAL"), material}})
            ->FieldByName(QStringLiteral("UNIDADE"))
            .Value();
    } catch (const std::exception&) {
        return {};
    }
}

// The search lists materials; blocked ones are drawn in red.
const QString kSituacaoMaterial = QStringLiteral(
    "CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END AS \"Situação\"");

} // namespace

// Writes a field of the current item, and does nothing when the item's select lacks it. This lets
// the methods here serve selects with different columns, but a misspelt name also passes in
// silence.
void TF_Nota_Entrada_Detalhe_Item_Novo::gravaCampo(const char* nome, const QVariant& valor) {
    if (db::Field* f = item().FindField(QLatin1String(nome)))
        f->SetValue(valor);
}

// Runs the steps that depend on the material in a fixed order: its defaults, the tax rules, direct
// application, the form's layout and the differential. The searches that write CODIGO_MATERIAL by
// code call it directly.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit() {
    db::Query& it = item();
    // A stored item's material passed over without a change: its tax rules, bases and
    // differential stay as stored (tabbing through an item changes nothing). The field the form
    // opens in was not entered: its code then is the stored one.
    const QString anterior =
        m_materialAoEntrar.isNull()
            ? db::VariantToText(it.FieldByName(QStringLiteral("CODIGO_MATERIAL")).OldValue())
            : m_materialAoEntrar;
    // A new item never counts as unchanged. For a stored item with material 1500, leaving the
    // field with 1500 gives true and skips the tax rules and the differential; leaving it with
    // 1501 gives false and runs them.
    const bool mesmoMaterial = !inserindo() && campo("CODIGO_MATERIAL").toString() == anterior;
    // Cleared once used, so an exit that no entry preceded falls back to the stored value instead
    // of an old one.
    m_materialAoEntrar = QString();
    // This test looks at the whole record and not at mesmoMaterial: a stored item changed in
    // another field also takes the material's defaults again.
    if (!campo("CODIGO_MATERIAL").toString().isEmpty() && xelpa::RegistroAlterado(&it))
        padroesDoMaterial();
    // B. The automatic entry tax rules; a missing rule ends the exit.
    if (emEdicao() && !mesmoMaterial && !DBEdit1->text().isEmpty() && !aplicaRegrasImpostoProduto())
        return;
    // C.
    VerificaAplicacaoDireta();
    AjustaForm();
    // A new item whose distribution tab is visible goes straight to that tab.
    if (inserindo() && PageControl1->TabVisible(TabSheet2)) {
        PageControl1->SetActivePage(TabSheet2);
        Q_SeriePlaca->Close();
    }
    // This comes last, after the material's defaults and tax rules have been written to the item.
    if (!mesmoMaterial)
        recalculaDifal();
}

// Checks the material and copies its registration into the item: name, units, fiscal data, IVA
// codes, warehouse, discount, lots and direct application. An unregistered code aborts before
// anything is written; a blocked one goes on after the message.
void TF_Nota_Entrada_Detalhe_Item_Novo::padroesDoMaterial() {
    db::Query& it = item();
    const QVariant material = campo("CODIGO_MATERIAL");
    const bool novo = inserindo();
    // The code must be a registered material.
    if (xelpa::AbreConsulta(
            QStringLiteral("SELECT 1 FROM XELPA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL"),
            {{QStringLiteral("P_CODIGO_MATERIAL"), material.toString()}})
            ->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Código Informado não é um material cadastrado!"), ui::mtError,
                       ui::mbOK);
        // The focus returns to the code before Abort, which ends the calling exit as well, so
        // neither the tax rules nor the later steps run for an unknown material.
        foca(DBEdit1);
        core::Abort();
    }
    // A blocked material is only reported.
    if (situacaoMaterial(material) == QLatin1String("B"))
        ui::MessageDlg(QStringLiteral("Código informado pertence a um material Bloqueado, verifique!"),
                       ui::mtInformation, ui::mbOK);
    // The party's entity, for the entry tax rules.
    vIdEntidade = entidadeDaParte();
    // The material's name (a return report's product names first), unit and fiscal data.
    auto m = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, "
            "M.ID_CLASSIFICACAO_FISCAL,\n"
            "       XELPA.SO_NUMERO(CF.CODIGO_NCM) NCM, CF.CODIGO_NCM,\n"
            "       CASE WHEN EXISTS (SELECT 1 FROM XELPA_VEN.PRODUTO P JOIN XELPA_VEN.COMPOSICAO C\n"
            "                           ON C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
            "                          WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL) THEN 1 ELSE 0 END "
            "POSSUI_COMPOSICAO,\n"
            "       (SELECT MIN(P.DESCRICAO_EXPORTACAO)\n"
            "          FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
            "          JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = "
            "B.ID_BOLETIM_OCORRENCIA_DEV\n"
            "          JOIN XELPA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO\n"
            "          JOIN XELPA_VEN.CONTAINER_PRODUTO CP\n"
            "            ON CP.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO AND CP.SEQUENCIAL_PRODUTO = "
            "P.SEQUENCIAL_PRODUTO\n"
            "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :V_SEQ_NOTA_ENTRADA AND P.CODIGO_MATERIAL = "
            "M.CODIGO_MATERIAL)\n"
            "         DESC_EXPORTACAO,\n"
            "       (SELECT MIN(P.DESCRICAO_FATURAMENTO)\n"
            "          FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
            "          JOIN XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI ON BI.ID_BOLETIM_OCORRENCIA_DEV = "
            "B.ID_BOLETIM_OCORRENCIA_DEV\n"
            "          JOIN XELPA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO\n"
            "         WHERE B.SEQUENCIAL_NOTA_ENTRADA = :V_SEQ_NOTA_ENTRADA AND P.CODIGO_MATERIAL = "
            "M.CODIGO_MATERIAL)\n"
            "         DESCRICAO_FATURAMENTO\n"
            "  FROM XELPA_MAT.MATERIAL M\n"
            "  LEFT JOIN XELPA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = "
            "M.ID_CLASSIFICACAO_FISCAL\n"
            " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        {{QStringLiteral("CODIGO_MATERIAL"), material},
         {QStringLiteral("V_SEQ_NOTA_ENTRADA"), campo("SEQUENCIAL_NOTA_ENTRADA")}});
    // The classification is an outer join, so a material without one still gives a row here, with
    // an empty NCM.
    if (!m->IsEmpty()) {
        auto col = [&](const char* c) {
            return m->FieldByName(QLatin1String(c)).Value();
        };
        // True when the invoice is linked to at least one return report. The linked rows are
        // scanned until one has an identifier above zero; a closed query counts as no report.
        bool relatorio = false;
        db::Query& bo = m_nota.Q_BO();
        if (bo.Active())
            for (bo.First(); !bo.Eof() && !relatorio; bo.Next())
                relatorio = bo.FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).AsFloat() > 0;
        // With a report, the export description wins, then the billing description, then the
        // material's own name. If the export one is empty and the billing one is "Caixa 10", the
        // item gets "Caixa 10"; without a report it gets the material's name even so.
        QString nome = col("NOME").toString();
        if (relatorio && !col("DESC_EXPORTACAO").toString().isEmpty())
            nome = col("DESC_EXPORTACAO").toString();
        else if (relatorio && !col("DESCRICAO_FATURAMENTO").toString().isEmpty())
            nome = col("DESCRICAO_FATURAMENTO").toString();
        gravaCampo("NOME_MATERIAL", nome);
        defineUnidadeEntrada(col("CODIGO_UNIDADE_MEDIDA"));
        // These columns have the same name in the select and in the item, so one list serves for
        // reading and writing.
        for (const char* c : {"DESTACA_IPI_BASE_CALCULO_ICMS", "CODIGO_NCM", "NCM", "POSSUI_COMPOSICAO",
                              "ID_CLASSIFICACAO_FISCAL"})
            gravaCampo(c, col(c));
        // A material whose product has a composition may be counted in fractions of a box: 2.5 is
        // shown with two decimals. For the others the display has no decimals; the stored value is
        // not changed.
        if (db::Field* caixa = it.FindField(QStringLiteral("QUANTIDADE_CAIXA")))
            caixa->DisplayFormat =
                col("POSSUI_COMPOSICAO").toInt() != 0 ? QStringLiteral(",0.00") : QStringLiteral(",0");
    }
    // Called after NOME_MATERIAL has been written, because its warning quotes the name from the
    // item. That warning does not abort, so the steps below still run.
    if (m_nota.CodigoPaisEmpresa() == kPaisIva)
        parametrosIva(material);
    defineUnidadeCompra();
    // A new item takes the material's default warehouse and cost discount.
    if (novo && material.toLongLong() != 0)
        almoxarifadoPadrao(material);
    // The discount is proposed for new items only, so a percentage already stored is not replaced.
    if (novo)
        descontoCustoPadrao(material);
    // Outside a transfer, the material decides the lots tab and a service's direct application.
    if (emEdicao() && cabecalhoCampo("TRANSFERENCIA").toInt() == 0) {
        auto l = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL, APLICACAO_DIRETA FROM XELPA_MAT.MATERIAL "
                "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL"),
            {{QStringLiteral("CODIGO_MATERIAL"), material}});
        const QString lotes = l->FieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE")).AsString();
        // Only 'S' shows the lots tab. The same answer is copied to the item, so the screen and
        // the record agree.
        PageControl1->SetTabVisible(TabLoteValidade, lotes == QLatin1String("S"));
        gravaCampo("UTILIZA_LOTE_VALIDADE", lotes);
        // A service, type 'S', is set to direct application whatever its registration says. For
        // other types the item's value stays as it is.
        if (l->FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString() == QLatin1String("S"))
            gravaCampo("APLICACAO_DIRETA", 1);
        // The box is locked whenever the item ends up with direct application, whether the line
        // above set it or it was already there. VerificaAplicacaoDireta, later in DBEdit1Exit, may
        // change the lock of a material of type 'M'.
        cbTipoAplicacao->setEnabled(campo("APLICACAO_DIRETA").toInt() != 1);
    }
}

// Finds the entity of the invoice's other party, the supplier if there is one and otherwise the
// customer. An unknown party gives an empty key.
core::Chave TF_Nota_Entrada_Detalhe_Item_Novo::entidadeDaParte() const {
    // An empty supplier code converts to 0, so Null and 0 both select the customer. The two
    // statements use the same parameter name, which lets one binding serve either.
    const bool fornecedor = cabecalhoCampo("CODIGO_FORNECEDOR").toLongLong() != 0;
    auto q = xelpa::AbreConsulta(
        fornecedor
            ? QStringLiteral(
                  "SELECT F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :PARTE")
            : QStringLiteral("SELECT C.ID_ENTIDADE FROM XELPA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :PARTE"),
        {{QStringLiteral("PARTE"), cabecalhoCampo(fornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE")}});
    return q->IsEmpty() ? core::Chave() : q->FieldByName(QStringLiteral("ID_ENTIDADE")).AsChave();
}

// Writes the unit's code and its description together, so that the text on the screen does not
// stay behind when the code changes.
void TF_Nota_Entrada_Detalhe_Item_Novo::defineUnidadeEntrada(const QVariant& unidade) {
    gravaCampo("UNIDADE_ENTRADA", unidade);
    gravaCampo("DESC_UNIDADE_ENTRADA",
               xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QString(), unidade));
}

// Fills the purchase unit if the item has none, and reloads the list of units for the material. A
// unit already on the item is kept even when the material has just changed.
void TF_Nota_Entrada_Detalhe_Item_Novo::defineUnidadeCompra() {
    if (campo("CODIGO_UNIDADE_MEDIDA").isNull() || campo("CODIGO_UNIDADE_MEDIDA").toString().isEmpty()) {
        const QVariant unidade =
            unidadeCompra(cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"), campo("CODIGO_MATERIAL"));
        if (!unidade.isNull())
            gravaCampo("CODIGO_UNIDADE_MEDIDA", unidade);
    }
    // The query must be closed and opened again for the new material to take effect. This happens
    // also when the unit was kept, since the choices depend on the material.
    Q_Unidade->Close();
    Q_Unidade->ParamByName(QStringLiteral("MATERIAL")).SetValue(campo("CODIGO_MATERIAL").toLongLong());
    Q_Unidade->Open();
}

// Takes the operation code and the four IVA values from the material's registration, runs the
// exits that depend on them and locks the edits.
void TF_Nota_Entrada_Detalhe_Item_Novo::parametrosIva(const QVariant& material) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT M.IVA_CODIGO_CFOP, M.IVA_RUBRO, M.IVA_INCISO, M.IVA_CAIXA, M.IVA_ALIQUOTA\n"
            "  FROM XELPA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
            "   AND M.IVA_CODIGO_CFOP IS NOT NULL AND M.IVA_RUBRO IS NOT NULL AND M.IVA_INCISO IS NOT NULL\n"
            "   AND M.IVA_CAIXA IS NOT NULL AND M.IVA_ALIQUOTA IS NOT NULL"),
        {{QStringLiteral("CODIGO_MATERIAL"), material}});
    // The select asks for the five parameters to be filled, so a single missing one gives no row.
    // The item then keeps its present codes and its edits are not locked here.
    if (q->IsEmpty()) {
        ui::MessageDlg(
            QStringLiteral("ATENÇÃO! \rO Produto informado %1 - %2\r não possui Parametros IVA cadastrado "
                           "para o mesmo! Por favor, verifique!")
                .arg(material.toString(), campo("NOME_MATERIAL").toString()),
            ui::mtError, ui::mbOK);
        foca(DBEdit1);
        return;
    }
    // The five values are written before either exit runs, because the rubro's exit computes the
    // taxes from the item's fields. The rubro goes to the ICMS code and the rate to ICMS, the same
    // fields the IVA tab edits.
    gravaCampo("CODIGO_NATUREZA_OPERACAO", q->FieldByName(QStringLiteral("IVA_CODIGO_CFOP")).Value());
    gravaCampo("CODIGO_SITUACAO_TRIBUTARIA", q->FieldByName(QStringLiteral("IVA_RUBRO")).Value());
    gravaCampo("IVA_INCISO", q->FieldByName(QStringLiteral("IVA_INCISO")).Value());
    gravaCampo("IVA_CAIXA", q->FieldByName(QStringLiteral("IVA_CAIXA")).Value());
    gravaCampo("ICMS", q->FieldByName(QStringLiteral("IVA_ALIQUOTA")).Value());
    // Writing a field by code does not leave its edit, so the exits are called by hand.
    DBEdit18Exit();
    // It must come before the loop that disables the edits: the rubro's exit looks at whether the
    // rate edit is enabled and whether DBEditInciso can take the focus.
    DBEditRubroExit();
    // The IVA codes come from the product.
    for (const char* nome : {"DBEdit18", "b_cfop", "DBEditRubro", "B_Rubro", "DBEditInciso", "DBEditCasilla",
                             "DBEditBaseIVA", "DBEditAliquotaIVA", "DBEditImpostoIVA"})
        if (auto* w = findChild<QWidget*>(QLatin1String(nome)))
            w->setEnabled(false);
}

// Proposes a warehouse that the invoice's company can use. The material's own warehouse is taken
// if it belongs to that company; otherwise the company's stock warehouses are searched.
void TF_Nota_Entrada_Detalhe_Item_Novo::almoxarifadoPadrao(const QVariant& material) {
    const QVariant empresa = cabecalhoCampo("CODIGO_EMPRESA");
    auto proprio = xelpa::AbreConsulta(
        QStringLiteral("SELECT NVL(M.CODIGO_ALMOXARIFADO, -1) CODIGO_ALMOXARIFADO\n"
                       "  FROM XELPA_MAT.MATERIAL M JOIN XELPA_MAT.V_ALMOXARIFADO A\n"
                       "    ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
                       " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
        {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("CODIGO_MATERIAL"), material}});
    // For an invoice of company 2 and a material registered in warehouse 10 of company 1, with
    // active stock in warehouses 31 and 25 of company 2, the first select finds nothing and the
    // second gives 25. With no such stock it gives 10.
    QVariant almoxarifado;
    if (!proprio->IsEmpty()) {
        almoxarifado = proprio->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value();
        if (almoxarifado.toLongLong() == -1)
            return;
    } else {
        // The material's warehouse is another company's: the company's lowest active stock
        // warehouse of the material (one without company serves every company), else its own.
        almoxarifado =
            xelpa::AbreConsulta(
                QStringLiteral(
                    "SELECT NVL((SELECT MIN(E.CODIGO_ALMOXARIFADO) FROM XELPA_MAT.ESTOQUE E\n"
                    "              JOIN XELPA_MAT.V_ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = "
                    "E.CODIGO_ALMOXARIFADO\n"
                    "             WHERE E.ATIVO = 1 AND E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                    "               AND NVL(A.CODIGO_EMPRESA, :CODIGO_EMPRESA) = :CODIGO_EMPRESA),\n"
                    "           M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO\n"
                    "  FROM XELPA_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :COD_MATERIAL"),
                {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("COD_MATERIAL"), material}})
                ->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))
                .Value();
        // Null is left only when there is neither a usable stock warehouse nor one in the
        // material's registration. The item cannot go on without one, so the entry is aborted with
        // the focus on the material.
        if (almoxarifado.isNull()) {
            ui::MessageDlg(QStringLiteral("Este material não possui almoxarifado !"), ui::mtError, ui::mbOK);
            foca(DBEdit1);
            core::Abort();
        }
    }
    // The exit is called to validate the proposed warehouse as if it had been typed, and to fill
    // in its name.
    gravaCampo("CODIGO_ALMOXARIFADO", almoxarifado);
    DBEdit11Exit();
}

// Proposes the company's automatic cost discount, looking for the product that is sold in the
// material's own unit of measure.
void TF_Nota_Entrada_Detalhe_Item_Novo::descontoCustoPadrao(const QVariant& material) {
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT P.SUBSTITUICAO_PIS_COFINS, C.DESCONTO_AUTOMATICO_CUSTO, C.PERCENTUAL_DESCONTO_CUSTO\n"
            "  FROM XELPA_VEN.PRODUTO P, XELPA_MAT.PARAMETRO_MATERIAIS C, XELPA_MAT.MATERIAL M\n"
            " WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND P.CODIGO_UNIDADE_MEDIDA = "
            "M.CODIGO_UNIDADE_MEDIDA\n"
            "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        {{QStringLiteral("CODIGO_MATERIAL"), material},
         {QStringLiteral("CODIGO_EMPRESA"), cabecalhoCampo("CODIGO_EMPRESA")}});
    // Without such a product, or with the company's automatic discount switched off, the item's
    // discount is not touched.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("DESCONTO_AUTOMATICO_CUSTO")).AsInteger() != 1)
        return;
    // A product under PIS/COFINS substitution takes no cost discount.
    gravaCampo("PERCENTUAL_DESCONTO",
               q->FieldByName(QStringLiteral("SUBSTITUICAO_PIS_COFINS")).AsInteger() != 0
                   ? QVariant(0)
                   : q->FieldByName(QStringLiteral("PERCENTUAL_DESCONTO_CUSTO")).Value());
}

// Opens the material search, limited to the supplier if so configured, and treats the choice like
// a typed code. The statement is built in parts: the base select, then the condition of the
// invoice's category.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick() {
    foca(DBEdit1);
    // The supplier's list needs both the configuration and a supplier on the header; an invoice
    // from a customer searches the whole register.
    const bool porFornecedor =
        xelpa::BuscaConfig(QStringLiteral("UTILIZA_MATERIAL_FORNECEDOR")).toInt() == 1 &&
        cabecalhoCampo("CODIGO_FORNECEDOR").toLongLong() != 0;
    QString sql;
    QVariantMap valores;
    if (porFornecedor) {
        // The outer join and NVL also keep materials linked to no supplier. For supplier 7, a
        // material linked to 7 and one without links are listed, while one linked only to 9 is
        // left out.
        sql = QStringLiteral(
                  "SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\",\n"
                  "       MF.CODIGO_MATERIAL_FORNECEDOR \"Código Fornecedor\", P.CODIGO_PRODUTO \"Código "
                  "Produto\",\n"
                  "       %1\n"
                  "  FROM XELPA_MAT.MATERIAL M\n"
                  "  LEFT JOIN XELPA_MAT.MATERIAL_FORNECEDOR MF ON MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                  "  LEFT JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                  " WHERE NVL(MF.CODIGO_FORNECEDOR, :FORNECEDOR) = :FORNECEDOR")
                  .arg(kSituacaoMaterial);
        valores.insert(QStringLiteral("FORNECEDOR"), cabecalhoCampo("CODIGO_FORNECEDOR"));
    } else {
        // The WHERE that is always true gives the category's condition below, which begins with
        // AND, something to attach to.
        sql =
            QStringLiteral(
                "SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\",\n"
                "       %1\n"
                "  FROM XELPA_MAT.MATERIAL M\n"
                "  LEFT JOIN XELPA_VEN.PRODUTO P ON P.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                " WHERE 1 = 1")
                .arg(kSituacaoMaterial);
    }
    // A category that asks for a return report limits the list to materials whose product appears
    // in some report.
    if (!Q_Categoria->IsEmpty() &&
        Q_Categoria->FieldByName(QStringLiteral("SOLICITAR_BOLETIM_OCORRENCIA")).AsInteger() == 1)
        sql += QStringLiteral(
            "\n   AND EXISTS (SELECT 1 FROM XELPA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI\n"
            "                 JOIN XELPA_VEN.PRODUTO PB ON PB.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO\n"
            "                WHERE PB.CODIGO_MATERIAL = M.CODIGO_MATERIAL)");
    xelpa::TF_PesquisaGlobal2& pesquisa = xelpa::DialogoPesquisaGlobal2(this);
    ui::DBGrid* grade = pesquisa.DBGrid1;
    // The drawing handler is attached to the dialog's own grid, and captures the grid pointer by
    // value because it runs later, while the dialog paints.
    grade->SetOnCustomDraw(
        [grade](int row, int, ui::CellStyle& style) { CorGridPesquisa(*grade, row, style); });
    // The destructor removes the handler on each way out of this method, including an exception
    // from the search. Otherwise the dialog's grid would keep this colouring for its next use.
    struct Devolve {
        ui::DBGrid* grade;
        ~Devolve() { grade->SetOnCustomDraw({}); }
    } devolve{grade};
    // Both statements have the material code as their second column, and the value returned is
    // written as the code. Moving that column means changing this call too.
    const QVariant codigo = pesquisa.Open(sql, valores, 2, 1, 1, xelpa::pgWordSearch);
    // Giving up the search, or an item whose code is read-only, leaves the material as it was.
    if (codigo.isNull() || item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly)
        return;
    gravaCampo("CODIGO_MATERIAL", codigo);
    // A field written by code triggers no exit, so the defaults, tax rules and remaining steps for
    // the chosen material are started here.
    DBEdit1Exit();
}

// Chooses the text colour of a search row: white for the selected row of a focused grid, red for a
// blocked material, and unchanged for the rest.
void CorGridPesquisa(ui::DBGrid& grade, int row, ui::CellStyle& style) {
    // The selection counts only while the grid has the focus. A blocked material that is selected
    // is therefore white in a focused grid and red in one without focus.
    const bool selecionada = grade.hasFocus() && grade.currentIndex().row() == row;
    if (selecionada) {
        style.foreground = Qt::white;
        return;
    }
    db::DataSet* ds = grade.DataSet();
    if (!ds)
        return;
    // The column is found by the title that kSituacaoMaterial gives it, and compared with the text
    // produced there. Changing either in the statement without changing it here would remove the
    // red.
    const db::Field* situacao = ds->FindField(QStringLiteral("Situação"));
    // The value is read by row number, since painting goes through rows other than the dataset's
    // current one.
    if (situacao && ds->RowValue(row, situacao->Index()).toString() == QLatin1String("Bloqueado"))
        style.foreground = Qt::red;
}

// Finds the material by the code its supplier uses. An unknown code is reported but does not end
// the method: the units are still refreshed for the material the item already has.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edit1Exit() {
    const QString texto = Edit1->text();
    if (texto.isEmpty())
        return;
    // The supplier takes part in the search because different suppliers may use the same code for
    // different materials.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT M.NOME, M.CODIGO_MATERIAL FROM XELPA_MAT.MATERIAL M\n"
                       "  JOIN XELPA_MAT.MATERIAL_FORNECEDOR MF ON MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
                       " WHERE MF.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND MF.CODIGO_MATERIAL_FORNECEDOR = "
                       ":CODIGO_MATERIAL_FORNECEDOR"),
        {{QStringLiteral("CODIGO_FORNECEDOR"), cabecalhoCampo("CODIGO_FORNECEDOR")},
         {QStringLiteral("CODIGO_MATERIAL_FORNECEDOR"), texto}});
    if (!q->IsEmpty()) {
        // A read-only material is not replaced, but the supplier's code typed is still recorded.
        if (!item().FieldByName(QStringLiteral("CODIGO_MATERIAL")).ReadOnly) {
            gravaCampo("NOME_MATERIAL", q->FieldByName(QStringLiteral("NOME")).Value());
            gravaCampo("CODIGO_MATERIAL", q->FieldByName(QStringLiteral("CODIGO_MATERIAL")).Value());
        }
        gravaCampo("CODIGO_MATERIAL_FORNECEDOR", texto);
        // The focus goes to DBEdit19 when it is on the screen, and to DBEdit13 otherwise.
        foca(DBEdit19->isVisible() ? static_cast<QWidget*>(DBEdit19) : DBEdit13);
    } else {
        ui::MessageDlg(QStringLiteral("Código Material Fornecedor não Cadastrado !"), ui::mtError, ui::mbOK);
        foca(DBEdit1);
    }
    // The unit and the supplier's code whatever the result; their failures leave the item as it was.
    try {
        // The unit is looked up by the material now in the item, which is the one just found or,
        // if none was, the earlier one.
        defineUnidadeEntrada(
            xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.MATERIAL"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                              QStringLiteral("CODIGO_MATERIAL"), QString(), campo("CODIGO_MATERIAL")));
        gravaCampo("CODIGO_MATERIAL_FORNECEDOR", texto);
    } catch (const std::exception&) {
    }
    // Outside the try block on purpose of order: it runs after the material is settled, and a
    // failure in reloading the unit list is not swallowed.
    defineUnidadeCompra();
    // Only a new item with a material takes the warehouse from the registration; a stored item
    // keeps its own.
    if (inserindo() && campo("CODIGO_MATERIAL").toLongLong() != 0) {
        auto a = xelpa::AbreConsulta(
            QStringLiteral(
                "SELECT CODIGO_ALMOXARIFADO FROM XELPA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :COD_MATERIAL"),
            {{QStringLiteral("COD_MATERIAL"), campo("CODIGO_MATERIAL")}});
        if (a->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Este material não possui almoxarifado !"), ui::mtError, ui::mbOK);
            // Reached when the material has no row in the register. Abort leaves the exit before
            // the warehouse is written.
            core::Abort();
        }
        gravaCampo("CODIGO_ALMOXARIFADO", a->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).Value());
    }
}

// Searches the warehouses of the invoice's company that have active stock of the item's material,
// and validates the choice through DBEdit11Exit.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick() {
    foca(DBEdit11);
    xelpa::TF_PesquisaGlobal& pesquisa = *xelpa::F_PesquisaGlobal;
    // The search form is a global object whose query may still hold an earlier statement, so it is
    // closed before its text and parameters are replaced.
    pesquisa.Query->Close();
    pesquisa.Query->SQL().SetText(QStringLiteral(
        "SELECT A.NOME \"Nome\", A.CODIGO_ALMOXARIFADO \"Código\"\n"
        "  FROM XELPA_MAT.V_ALMOXARIFADO A JOIN XELPA_MAT.ESTOQUE E ON E.CODIGO_ALMOXARIFADO = "
        "A.CODIGO_ALMOXARIFADO\n"
        " WHERE A.CODIGO_EMPRESA = :EMPRESA AND E.ATIVO = 1 AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL"));
    pesquisa.Query->ParamByName(QStringLiteral("EMPRESA")).SetValue(cabecalhoCampo("CODIGO_EMPRESA"));
    pesquisa.Query->ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(campo("CODIGO_MATERIAL"));
    // The result is the second column, the warehouse code; the order of the columns in the
    // statement above must match.
    pesquisa.ResultField = 2;
    pesquisa.WordSearch = false;
    const QVariant almoxarifado = pesquisa.Open();
    if (almoxarifado.isNull())
        return;
    gravaCampo("CODIGO_ALMOXARIFADO", almoxarifado);
    DBEdit11Exit();
}

// Validates the warehouse and writes its name. A locked edit is skipped, so neither the code nor
// the name of such an item is checked again.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit11Exit() {
    if (!DBEdit11->isEnabled() || DBEdit11->ReadOnly())
        return;
    // A new item is checked against the header's company, a stored one against the company in its
    // own row.
    const QVariant empresa = inserindo() ? cabecalhoCampo("CODIGO_EMPRESA") : campo("CODIGO_EMPRESA");
    QString nome;
    // An empty code or 0 is not validated and clears the name. With a positive code, an empty name
    // from ValidaAlmoxarifado means it was refused, and Abort ends the exit before the name field
    // is changed.
    if (campo("CODIGO_ALMOXARIFADO").toLongLong() > 0) {
        nome = m_nota.ValidaAlmoxarifado(campo("CODIGO_MATERIAL"), empresa, campo("CODIGO_ALMOXARIFADO"));
        if (nome.isEmpty())
            core::Abort();
    }
    gravaCampo("NOME_ALMOXARIFADO", nome);
}

// Applies a change of the direct application box: it shows or hides the distribution tab, enables
// the memo and decides whether the distribution rows are to be deleted on saving.
void TF_Nota_Entrada_Detalhe_Item_Novo::cbTipoAplicacaoClick() {
    // Distribution rows keep the item of direct application.
    if (possuiDistribuicao() && isVisible() && !Novo && !cbTipoAplicacao->isChecked()) {
        // The box and the field are restored before the message appears, so the item is consistent
        // when Abort ends the click.
        cbTipoAplicacao->setChecked(true);
        gravaCampo("APLICACAO_DIRETA", 1);
        ui::MessageDlg(
            QStringLiteral("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições "
                           "financeiras relacionadas !"),
            ui::mtError, ui::mbOK);
        core::Abort();
    }
    // While the editor is not shown, a change of the box adjusts nothing here.
    if (!isVisible())
        return;
    // For a product with the box checked this unchecks it and aborts, so the tab and the memo
    // below stay as they were.
    VerificaAplicacaoDireta();
    const bool categoriaDistribui =
        categoriaCampo(QStringLiteral("NVL(OBJETO_CUSTO_ITEM_NOTA_ENTRADA, 0)")).toInt() != 0;
    const bool direta = cbTipoAplicacao->isChecked();
    // Each pass decides again. Unchecking the box marks the rows for deletion, and checking it
    // once more before saving withdraws the mark.
    m_excluiDistribuicao = false;
    // The category alone is enough to keep the tab. With a distributing category and the box
    // unchecked, the tab stays visible and nothing is marked; with neither, the tab is hidden and
    // the rows are marked.
    if (categoriaDistribui || direta) {
        PageControl1->SetTabVisible(TabSheet2, true);
        mostraAbaDistribuicao();
        // With a distributing category the memo's state is left alone; only the box itself enables
        // it.
        if (!categoriaDistribui) {
            DBMemo1->setEnabled(true);
            PintaCampo(DBMemo1, true);
        }
    } else {
        PageControl1->SetTabVisible(TabSheet2, false);
        DBMemo1->setEnabled(false);
        PintaCampo(DBMemo1, false);
        // The item's distribution rows go with the item's save, in its transaction.
        m_excluiDistribuicao = true;
    }
    AjustaForm();
}

// Carries out the deletion that cbTipoAplicacaoClick marked. Without the mark it does nothing, so
// the save can call it unconditionally.
void TF_Nota_Entrada_Detalhe_Item_Novo::excluiDistribuicaoPendente() {
    if (!m_excluiDistribuicao)
        return;
    db::Query q;
    q.SQL().SetText(QStringLiteral(
        "DELETE FROM XELPA_MAT.OBJETO_CUSTO_ITEM_ENTRADA\n"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA AND CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
        "   AND CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO"));
    // The rows are identified by invoice, material and warehouse as they stand in the current
    // item, so this must run while that item is the current row.
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA")).SetValue(campo("SEQUENCIAL_NOTA_ENTRADA"));
    q.ParamByName(QStringLiteral("CODIGO_MATERIAL")).SetValue(campo("CODIGO_MATERIAL"));
    q.ParamByName(QStringLiteral("CODIGO_ALMOXARIFADO")).SetValue(campo("CODIGO_ALMOXARIFADO"));
    q.ExecSQL();
}

// Matches the direct application box to the type of material: a product may not have it, a
// material of type 'M' follows its registration, and other types are left alone. An unregistered
// material changes nothing.
void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaAplicacaoDireta() {
    auto q =
        xelpa::AbreConsulta(QStringLiteral("SELECT NVL(APLICACAO_DIRETA, 0) APLICACAO_DIRETA, TIPO_MATERIAL "
                                           "FROM XELPA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :COD_MATERIAL"),
                            {{QStringLiteral("COD_MATERIAL"), campo("CODIGO_MATERIAL")}});
    if (q->IsEmpty())
        return;
    const QString tipo = q->FieldByName(QStringLiteral("TIPO_MATERIAL")).AsString();
    if (tipo == QLatin1String("P") && cbTipoAplicacao->isChecked()) {
        ui::MessageDlg(
            QStringLiteral("ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um "
                           "produto e Aplicação Direta somente é permitido para Material e Serviço. Por "
                           "favor verifique."),
            ui::mtError, ui::mbOK);
        // The box is cleared at once, and the field only if the item is being edited. Abort then
        // stops the caller too, whether DBEdit1Exit or the click on the box.
        cbTipoAplicacao->setChecked(false);
        if (emEdicao())
            gravaCampo("APLICACAO_DIRETA", 0);
        core::Abort();
    }
    // A purchase order delivered on this invoice takes precedence: with one, neither the value nor
    // the lock is changed here.
    if (tipo == QLatin1String("M") && emEdicao() &&
        !ExisteOrdemCompraMaterial(campo("CODIGO_MATERIAL"), cabecalhoCampo("SEQUENCIAL_NOTA_ENTRADA"))) {
        // A material registered for direct application gets the value and a locked box. Otherwise
        // the box is freed and the item's present value is kept, so the user decides.
        if (q->FieldByName(QStringLiteral("APLICACAO_DIRETA")).AsInteger() == 1) {
            gravaCampo("APLICACAO_DIRETA", 1);
            cbTipoAplicacao->setEnabled(false);
        } else {
            cbTipoAplicacao->setEnabled(true);
        }
    }
}

// Tells whether the material is an approved item of a purchase order delivered on this invoice. A
// Null argument is converted to 0 before it is bound.
bool ExisteOrdemCompraMaterial(const QVariant& material, const QVariant& nota) {
    return !xelpa::AbreConsulta(
                QStringLiteral("SELECT 1 EXISTE FROM XELPA_MAT.V_ORDEM_COMPRA_ENTREGUE V\n"
                               "  JOIN XELPA_MAT.ITEM_COMPRA IC\n"
                               "    ON V.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA AND V.ANO_ORDEM_COMPRA "
                               "= IC.ANO_ORDEM_COMPRA\n"
                               " WHERE IC.APROVADO = 1 AND IC.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                               "   AND V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                {{QStringLiteral("CODIGO_MATERIAL"), material.toLongLong()},
                 {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota.toLongLong()}})
                ->IsEmpty();
}

namespace {

// The outbound invoices of storage remittance to the invoice's supplier with the material.
const char* const kNotasRemessa =
    "  FROM XELPA_MAT.NOTA_SAIDA NS\n"
    "  JOIN XELPA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
    "NS.SEQUENCIAL_CATEGORIA_PEDIDO\n"
    "  JOIN XELPA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE\n"
    "  JOIN XELPA_MAT.FORNECEDOR FR ON FR.ID_ENTIDADE = CL.ID_ENTIDADE\n"
    "  JOIN XELPA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA\n"
    "  JOIN XELPA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
    " WHERE NS.SITUACAO = 'I' AND CP.REMESSA_ARMAZENAGEM = 1\n"
    "   AND FR.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND PR.CODIGO_MATERIAL = :CODIGO_MATERIAL";

} // namespace

// Lets the user choose a remittance invoice, writes its number and has edtNotaRemessaExit resolve
// it to the invoice's key.
void TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick() {
    if (!btnNotaRemessa->isEnabled())
        return;
    foca(edtNotaRemessa);
    // DISTINCT is needed because the join gives one row for each matching item, so an invoice with
    // the material on two items would appear twice. The list is ordered by departure date, the
    // second column.
    const QVariant nota = xelpa::PesquisaGlobal2(
        this,
        QStringLiteral(
            "SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"\n%1\n ORDER BY 2")
            .arg(QLatin1String(kNotasRemessa)),
        {{QStringLiteral("CODIGO_FORNECEDOR"), cabecalhoCampo("CODIGO_FORNECEDOR")},
         {QStringLiteral("CODIGO_MATERIAL"), campo("CODIGO_MATERIAL")}},
        1, 1);
    if (nota.isNull())
        return;
    gravaCampo("NOTA_REMESSA", nota);
    edtNotaRemessaExit();
}

// Turns the remittance number into the key of the outbound invoice. An empty number also clears
// the key, so the item does not stay linked to an invoice that is no longer shown.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtNotaRemessaExit() {
    if (edtNotaRemessa->text().isEmpty()) {
        gravaCampo("SEQUENCIAL_NOTA_SAIDA", QVariant());
        return;
    }
    // The same joins and conditions as the search are used, so a typed number is accepted only if
    // the search would have listed it.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT NS.SEQUENCIAL_NOTA_SAIDA\n%1\n   AND NS.NOTA_SAIDA = :NOTA_SAIDA")
            .arg(QLatin1String(kNotasRemessa)),
        {{QStringLiteral("CODIGO_FORNECEDOR"), cabecalhoCampo("CODIGO_FORNECEDOR")},
         {QStringLiteral("CODIGO_MATERIAL"), campo("CODIGO_MATERIAL")},
         {QStringLiteral("NOTA_SAIDA"), campo("NOTA_REMESSA")}});
    if (q->IsEmpty()) {
        // The old key is removed before the message and Abort; otherwise the item would keep
        // pointing at the previous invoice under a new number.
        gravaCampo("SEQUENCIAL_NOTA_SAIDA", QVariant());
        ui::MessageDlg(QStringLiteral("Atenção! Nota Remessa não localizada. Por favor verifique."),
                       ui::mtInformation, ui::mbOK);
        core::Abort();
    }
    gravaCampo("SEQUENCIAL_NOTA_SAIDA", q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).Value());
}

// True when both the group and the family of the material equal the fuel ones in the company's
// fleet parameters. Matching the group alone is not enough, and a Null on either side never
// matches.
bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel() {
    return !xelpa::AbreConsulta(
                QStringLiteral("SELECT 1 FROM XELPA_MAT.MATERIAL M, XELPA_FRO.PARAMETRO_EMPRESA P\n"
                               " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.CODIGO_GRUPO = "
                               "P.CODIGO_GRUPO_COMBUSTIVEL\n"
                               "   AND M.CODIGO_FAMILIA = P.CODIGO_FAMILIA_COMBUSTIVEL AND P.CODIGO_EMPRESA "
                               "= :CODIGO_EMPRESA"),
                {{QStringLiteral("CODIGO_MATERIAL"), campo("CODIGO_MATERIAL")},
                 {QStringLiteral("CODIGO_EMPRESA"), cabecalhoCampo("CODIGO_EMPRESA")}})
                ->IsEmpty();
}

// Compares the item's warehouse with the one recorded in the product reception of the same
// invoice. It returns true or aborts after the message; it never returns false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaNotaAlmoxarifado() {
    // An item without a material has nothing to compare yet.
    if (campo("CODIGO_MATERIAL").isNull())
        return true;
    auto q = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT IRP.ID_RECEPCAO_PRODUTO, IRP.CODIGO_ALMOXARIFADO ALMOXARIFADO_RECEPCAO, "
            "NE.SEQUENCIAL_NOTA_ENTRADA,\n"
            "       NE.NOTA_ENTRADA, NE.SERIE, NE.CODIGO_EMPRESA, NE.CODIGO_FORNECEDOR, NE.DATA_EMISSAO,\n"
            "       IE.CODIGO_MATERIAL, ALM.NOME NOME_ALMOXARIFADO\n"
            "  FROM XELPA_VEN.ITEM_RECEPCAO_PRODUTO IRP, XELPA_MAT.NOTA_ENTRADA NE, XELPA_MAT.ITEM_ENTRADA "
            "IE,\n"
            "       XELPA_MAT.ALMOXARIFADO ALM\n"
            " WHERE NE.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NE.SEQUENCIAL_NOTA_ENTRADA = "
            "IE.SEQUENCIAL_NOTA_ENTRADA\n"
            "   AND IRP.CODIGO_ALMOXARIFADO = IE.CODIGO_ALMOXARIFADO AND IRP.CODIGO_ALMOXARIFADO = "
            "ALM.CODIGO_ALMOXARIFADO\n"
            "   AND NE.NOTA_ENTRADA = :NOTA_ENTRADA AND NE.SERIE = :SERIE AND NE.CODIGO_FORNECEDOR = "
            ":ENTIDADE"),
        {{QStringLiteral("CODIGO_EMPRESA"), cabecalhoCampo("CODIGO_EMPRESA")},
         {QStringLiteral("ENTIDADE"), cabecalhoCampo("CODIGO_FORNECEDOR")},
         {QStringLiteral("NOTA_ENTRADA"), cabecalhoCampo("NOTA_ENTRADA")},
         {QStringLiteral("SERIE"), cabecalhoCampo("SERIE")}});
    // An empty result reads as 0 in each column, so an item with material 1500 and no reception
    // differs from material 0 and passes the test below.
    auto col = [&](const char* c) {
        return q->IsEmpty() ? QVariant(0) : q->FieldByName(QLatin1String(c)).Value();
    };
    // Only the same material in a different warehouse is a conflict. With reception warehouse 12
    // and material 1500, an item of 1500 in warehouse 15 is reported; one in 12, or an item of
    // material 1600, passes.
    if (col("ALMOXARIFADO_RECEPCAO").toLongLong() == campo("CODIGO_ALMOXARIFADO").toLongLong() ||
        col("CODIGO_MATERIAL").toLongLong() != campo("CODIGO_MATERIAL").toLongLong())
        return true;
    ui::MessageDlg(
        QStringLiteral("O Almoxarifado: %1 - %2 está Divergente do Almoxarifado %3 - %4 Informado nos Itens "
                       "da Nota: %5 Série: %6 Emitida Dia: %7 Por Favor, Verifique o Almoxarifado!")
            .arg(DBEdit11->text(), campo("NOME_ALMOXARIFADO").toString(),
                 col("ALMOXARIFADO_RECEPCAO").toString(), col("NOME_ALMOXARIFADO").toString(),
                 col("NOTA_ENTRADA").toString(), col("SERIE").toString(),
                 q->FieldByName(QStringLiteral("DATA_EMISSAO"))
                     .AsDateTime()
                     .toString(QStringLiteral("dd/MM/yyyy"))),
        ui::mtError, ui::mbOK);
    // Abort does not return, which is why no value follows it; the caller's work stops here as
    // well.
    core::Abort();
}

} // namespace invoice_items

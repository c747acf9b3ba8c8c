// The load sequence: what the editor reads and sets up each time it is shown for an invoice.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "invoice_items/Nota_Entrada_Detalhe_Item_Novo/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

namespace xelpa {

namespace {

bool igualA1(const QVariant& v) {
    return !db::IsNull(v) && v.toString().toDouble() == 1;
}

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::FormShow() {
    // What the last invoice left: the form's flags and the save hook.
    V_Carrega_CPF_CNPJ = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    v_credito_icms_ativo_permanente = 0;
    nao_gravou_detalhe = false;
    v_larguracoluna = 193;
    m_rateioPendente = false;
    OnCommit = [this](bool deleted) {
        // A re-apportionment decided by a field exit is written with the header.
        if (!deleted && m_rateioPendente)
            reprocessaRateioItens();
        EnviarWebhookReclassificacao(deleted);
    };
    utiliza_registroc100 = vObrigatorioTituloPagar = vRealizaApontamentoRetornoNotaRemessa = 0;
    FirstTabField = DBEdit1;
    vCGCFornecedorold = campo("CODIGO_FORNECEDOR").toString();
    pnlPageControl2->setFixedHeight(95);
    TF_DetailGrid2::FormShow();
    // The header as loaded, kept to notice later changes.
    db::Query& cab = cabecalho();
    quebraPeso = utilizaQuantidadeCaixa = vNFE_Produtor_Rural = vNF_Frete = 0;
    auxT = cab.State() == db::DataSetState::Insert ? 0 : 1;
    v_codigo_cliente_old = campo("CODIGO_CLIENTE");
    v_codigo_fornecedor_old = campo("CODIGO_FORNECEDOR");
    // The category and model as stored: the category exit compares with them.
    v_codigo_modelo_documento_old = campo("CODIGO_MODELO_DOCUMENTO").toString();
    v_sequencial_categoria_entrada_old = campo("SEQUENCIAL_CATEGORIA_ENTRADA");
    GERAR_ITEM_ENTRADA = config("GERAR_ITEM_ENTRADA").toInt();
    // The company's parameters.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA"));
    Q_Parametros->Open();
    // The invoice's lists.
    reabreDaNota(*Q_NotaEntradaAnexos);
    reabreDaNota(*Q_Ordem_Compra_Entregue);
    reabreDaNota(*Q_Titulo_Pagar);
    reabreItens();
    AtualizaBotaoHistoricoOC();
    reabreDaNota(*Q_Frete_Nota);
    const QVariant frete = db::IsNull(campo("EH_FRETE")) ? QVariant(0) : campo("EH_FRETE");
    Q_Grid_Tributacao->Close();
    Q_Grid_Tributacao->ParamByName(QStringLiteral("FRETE")).SetValue(frete);
    reabreDaNota(*Q_Grid_Tributacao);
    qryTipoLigacao->Close();
    qryTipoLigacao->Open();
    qryGrupoTensao->Close();
    qryGrupoTensao->Open();
    configuraAbaEnergia();
    Edit1->setCurrentText(QString());
    if (!Q_Grid_Tributacao->IsEmpty())
        Edit1->setCurrentText(
            Q_Grid_Tributacao->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).AsString());
    // Other taxes, for the company's country.
    Q_Outra_Tributacao->Close();
    auto pais = AbreConsulta(QStringLiteral("SELECT P.CODIGO_PAIS FROM XELPA_FIS.PAIS P "
                                            "JOIN XELPA_FIS.EMPRESA E ON E.ID_PAIS = P.ID_PAIS "
                                            "WHERE E.CODIGO_EMPRESA = :EMPRESA"),
                             {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA")}});
    Q_Outra_Tributacao->ParamByName(QStringLiteral("CODIGO_PAIS"))
        .SetValue(pais->IsEmpty() ? QVariant() : pais->FieldByName(QStringLiteral("CODIGO_PAIS")).Value());
    Q_Outra_Tributacao->ParamByName(QStringLiteral("FRETE")).SetValue(frete);
    reabreDaNota(*Q_Outra_Tributacao);
    // Cost distribution and referenced documents.
    reabreDaNota(*Q_DistribuicaoCusto);
    preparaAbaDocumentos();
    // Generated cost rows are not deleted by hand.
    const bool custoGerado =
        !Q_DistribuicaoCusto->IsEmpty() &&
        Q_DistribuicaoCusto->FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("A");
    b_ExcluiCusto->setEnabled(!custoGerado);
    reabreDaNota(*Q_Total_Custo);
    reabreDaNota(*Q_NotaEntradaInvoice);
    valor_total_invoice =
        grd_NotaEntradaInvoice->FooterValue(grd_NotaEntradaInvoice->ColumnByField(QStringLiteral("VALOR")));
    // The book's CFOP shows its name.
    mostraNomeCfop(Edit1->currentText());
    // The editor opens on the items and the first conference page.
    PageControl1->SetActivePage(TabSheetItens);
    pgcConferencia->SetActivePageIndex(0);
    // The complement number and the document field show as configured.
    const bool complemento = igualA1(config("VISUALIZA_NUMERO_COMPLEMENTO"));
    DBEdit30->setVisible(complemento);
    Label29->setVisible(complemento);
    if (igualA1(config("DOCUMENTO_NOTA_ENTRADA"))) {
        DBEdit25->setVisible(true);
        setTabOrder(DBEdit4, DBEdit25);
        setTabOrder(DBEdit25, DBEdit30);
    } else {
        DBEdit25->setVisible(false);
        setTabOrder(DBEdit4, DBEdit30);
    }
    Label38->setVisible(DBEdit25->isVisible());
    PageControl2->SetTabVisible(tbsContabil, igualA1(config("UTILIZA_OBJETO_CUSTO_ENTRADA")));
    // Invoices raised by the system ('R') keep their payables, orders and items.
    const bool manual = campo("ORIGEM").toString() != QLatin1String("R");
    for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
        b->setEnabled(manual && !v_credito_icms_ativo_permanente);
    grd_Titulo_Pagar->setEnabled(true);
    GroupBox1->setEnabled(manual);
    b_add_item->setEnabled(manual);
    b_exclui_item->setEnabled(manual);
    // The category's tabs and groups.
    DBEdit28Exit();
    // Category and currency change only on a new invoice.
    const bool inserindo = cab.State() == db::DataSetState::Insert;
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit28, b_categoria, DBEdit31, b_moeda})
        w->setEnabled(inserindo);
    CorCampo(DBEdit28, inserindo);
    CorCampo(DBEdit31, inserindo);
    if (inserindo) {
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit28, DBEdtCNPJPessoa, DBEdit4, DBEdit25,
                                                          DBEdit30, dbNFOrigem, dbSerieOrigem})
            if (w->isVisibleTo(this) && w->isEnabled()) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    } else if (DBEdit4->isEnabled()) {
        DBEdit4->setFocus(Qt::OtherFocusReason);
    } else {
        PageControl1->SetActivePage(TabSheetItens);
    }
    configuraBotoesSituacao();
    // The stored number, to compare with after a change.
    if (cab.State() == db::DataSetState::Edit)
        numero_antigo = campo("NOTA_ENTRADA").toDouble();
    configuraPainelCusto();
    configuraPlanoContas();
    leFlagsCategoria();
    habilitaBotoesBoletim(true);
    configuraSolicitante();
    // The plate fields follow the invoice's transport modality, not the previous invoice's.
    if (PageControl2->TabVisible(tbsTransporte))
        exibePlacaVeiculo(campo("UTILIZA_PLACA").toInt() == 1);
    configuraComissao();
    // The invoice's reports and orders.
    reabreDaNota(*Q_BO);
    reabreDaNota(*Q_OrdemAbastecimento);
    reabreDaNota(*qryOrdCompAnimais);
    valida_ordem_compra_animais = true;
    // Totals as loaded: the field exits compare against them.
    new_despesas_acessorias = old_despesas_acessorias = campo("DESPESAS_ACESSORIAS");
    new_total_produtos = old_total_produtos = campo("TOTAL_PRODUTOS");
    new_descontos = old_descontos = campo("DESCONTOS");
    // The header's discount is typed only while no item has a discount of its own.
    editorItem().configurarCampoDesconto(core::Chave(), 0, QStringLiteral("N"));
    // The company's country names the tax group (IVA for 5860).
    m_paisEmpresa.reset();
    const bool iva = paisEmpresa() == 5860;
    GrIcmsIpi->setTitle(iva ? QStringLiteral("IVA") : QStringLiteral("ICMS/IPI/PIS/COFINS/ISS"));
    grd_ItensEntrada->SetColumnCaption(grd_ItensEntrada->ColumnByField(QStringLiteral("VALOR_TOTAL")),
                                       iva ? QStringLiteral("IVA") : QStringLiteral("Valor Total"));
    // The company's own establishment numbers its documents without the company's mask; any other
    // party's invoice takes the mask again (the editor shows invoice after invoice of one list).
    {
        const QString mascara =
            campo("TIPO_ENTIDADE").toString() == QLatin1String("E") ? QString() : m_lista.MascaraNumero();
        db::Field& numero = cab.FieldByName(QStringLiteral("NOTA_ENTRADA"));
        numero.DisplayFormat = mascara;
        numero.EditMask = mascara;
    }
    // Referenced-note state and the freight letter.
    reabreDaNota(*Q_VerificaNotasReferenciadas);
    configuraCartaFrete();
    // A pending approval workflow shows its panel instead of the write-off's.
    reabreDaNota(*qryWorkflow);
    pnlWorkflow->setVisible(!qryWorkflow->IsEmpty());
    Panel36->setVisible(qryWorkflow->IsEmpty());
    habilitaDesabilitaCampos();
    // Editability for the invoice's state.
    ativaDesativaTela(ehEditavel());
    exibePageControlInferior();
    Q_EspecieSerie->Close();
    Q_EspecieSerie->ParamByName(QStringLiteral("CODIGO")).SetValue(campo("CODIGO_MODELO_DOCUMENTO"));
    Q_EspecieSerie->Open();
    // The settlement rule, for this invoice's reports (a card-paid one locks it).
    if (GRB_RegraFinanceira->isVisibleTo(this))
        GRB_RegraFinanceira->setEnabled(true);
    configuraRegraFinanceira(ehEditavel());
    // Nothing of the access key is checked yet for this invoice.
    v_codigo_modelo_documento_old = campo("CODIGO_MODELO_DOCUMENTO").toString();
    v_sequencial_categoria_entrada_old = campo("SEQUENCIAL_CATEGORIA_ENTRADA");
    ErroChaveAcessoSefaz = QStringLiteral("N");
    v_ChaveAcessoNfe.clear();
    sincronizouSefaz = 0;
    SBResultadoSefazOk->hide();
    SBResultadoSefazErro->hide();
    SBSinconizaSEFAZ->setEnabled(false);
    SBConsultaSEFAZ->setEnabled(false);
    exibeConsultaChaveAcesso();
    // The rural-property panel for this invoice's party; a property the invoice holds shows.
    mostraPainelPropriedade(partePossuiPropriedade(clienteVinculado()) ||
                            !db::IsNull(campo("ID_PROPRIEDADE_RURAL")));
    if (!ehEditavel()) {
        DBEdit32->setEnabled(false);
        b_propriedade->setEnabled(false);
    }
    // Divergences found before opening show the conference tab.
    if (m_lista.encontrouDivergencia) {
        PageControl1->SetActivePage(TabSheetConferencia);
        PageControl1Change();
    }
    V_Carrega_CPF_CNPJ = true;
    // Awaiting analysis: only the conference and the items stay usable.
    if (situacao() == QLatin1String("O")) {
        liberaTelaAnalise(false);
        ativaDesativaTela(false);
        b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
        FecharNota1->setText(QStringLiteral("Fechar Nota"));
        // Sending the purchase divergences for analysis stays possible.
        b_EnviarAnalise->setEnabled(true);
    } else {
        // Undoes an earlier analysis lock of this reused editor; the header and the close and
        // protocol buttons keep what the invoice's state allows.
        liberaTelaAnalise(true);
        pnTopoEsquerdo->setEnabled(ehEditavel());
        // Enabling the group boxes enabled the settlement rule's radio group as well.
        configuraRegraFinanceira(ehEditavel());
        configuraBotoesSituacao();
    }
    configuraTitulos();
    V_Ressarcimento_Automatico = retornaRessarcimentoAutomatico();
}

void TF_Nota_Entrada_Detalhe_Novo::leFlagsCategoria() {
    auto q = AbreConsulta(
        QStringLiteral(
            "SELECT OBRIGATORIO_ORDEM_COMPRA, NVL(CONTRATO_DESPESA, 0) CONTRATO_DESPESA, VALIDA_COMISSAO, "
            "VALIDA_COMISSAO_COMPRA, VALIDA_FECHAMENTO_FRETE_COMPRA, SOLICITAR_BOLETIM_OCORRENCIA, "
            "EXIGE_ORDEM_ABASTECIMENTO, EFD_REGISTROC100, OBRIGATORIO_TITULO_PAGAR, "
            "NVL(REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM "
            "FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
        {{QStringLiteral("CATEGORIA"), campo("SEQUENCIAL_CATEGORIA_ENTRADA")}});
    if (q->IsEmpty())
        return;
    auto inteiro = [&](const char* c) {
        return q->FieldByName(QLatin1String(c)).AsInteger();
    };
    const QVariant obriga = q->FieldByName(QStringLiteral("OBRIGATORIO_ORDEM_COMPRA")).Value();
    obriga_ordem_compra = db::IsNull(obriga) ? 1 : obriga.toInt();
    contrato_despesa = inteiro("CONTRATO_DESPESA");
    valida_comissao = inteiro("VALIDA_COMISSAO") == 1;
    valida_comissao_compra = inteiro("VALIDA_COMISSAO_COMPRA") == 1;
    valida_fechamento_frete_compra = inteiro("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
    solicita_boletim_ocorrencia = inteiro("SOLICITAR_BOLETIM_OCORRENCIA");
    exige_ordem_abastecimento = inteiro("EXIGE_ORDEM_ABASTECIMENTO");
    utiliza_registroc100 = inteiro("EFD_REGISTROC100");
    vObrigatorioTituloPagar = inteiro("OBRIGATORIO_TITULO_PAGAR");
    vRealizaApontamentoRetornoNotaRemessa = inteiro("REALIZAR_APONTAMENTO_RET_REM");
}

// The requester is asked for under the purchase workflow, for categories that require no purchase
// order and no expense contract.
void TF_Nota_Entrada_Detalhe_Novo::configuraSolicitante() {
    auto wf = AbreConsulta(QStringLiteral("SELECT NVL(MAX(ATIVO), 0) ATIVO FROM XELPA_GER.GRUPO_WORKFLOW "
                                          "WHERE ID_TABELA_BASE = 1"),
                           {});
    utiliza_workflow = wf->FieldByName(QStringLiteral("ATIVO")).AsInteger();
    panel_Solicitante->setVisible(utiliza_workflow == 1 && obriga_ordem_compra == 0 && contrato_despesa == 0);
}

void TF_Nota_Entrada_Detalhe_Novo::configuraPainelCusto() {
    const QVariant inicio = config("DATA_SISTEMA_CUSTO_NE");
    if (cabecalho().State() == db::DataSetState::Insert) {
        GrCusto->setVisible(!db::IsNull(inicio));
        if (!db::IsNull(inicio)) {
            grd_Titulo_Pagar->setEnabled(true);
            for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
                b->setEnabled(false);
        }
        return;
    }
    const QVariant entrada = campo("DATA_ENTRADA");
    GrCusto->setVisible(!db::IsNull(inicio) && !db::IsNull(entrada) &&
                        inicio.toDateTime().date() <= entrada.toDateTime().date());
}

void TF_Nota_Entrada_Detalhe_Novo::configuraPlanoContas() {
    plano_contas_unificado = config("PLANO_CONTAS_UNIFICADO").toInt();
    const bool unificado = plano_contas_unificado == 1;
    pnDistribuicaoFinanceiraTopo->setVisible(unificado && !abaVisivel(TabSheetItens));
    const QString rotulo = unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
    L_Empenho->setText(rotulo);
    grd_DistribuicaoCusto->SetColumnCaption(
        grd_DistribuicaoCusto->ColumnByField(QStringLiteral("DESCRICAO_EMPENHO")), rotulo);
    for (const char* c : {"CONTA", "DESCRICAO_CONTA_CONTABIL"})
        grd_DistribuicaoCusto->SetColumnVisible(grd_DistribuicaoCusto->ColumnByField(QLatin1String(c)),
                                                !unificado);
    if (unificado && cabecalho().State() == db::DataSetState::Edit)
        verifica_conta_contabil(campo("CODIGO_EMPENHO"));
}

void TF_Nota_Entrada_Detalhe_Novo::configuraComissao() {
    if (valida_comissao) {
        PnlContaCorrente->show();
        Pnl_FechamentoComissaEntidade->hide();
    } else if (valida_comissao_compra || valida_fechamento_frete_compra) {
        PnlContaCorrente->hide();
        Pnl_FechamentoComissaEntidade->show();
        Lb_ComissaoEntidade->setText(valida_comissao_compra ? QStringLiteral("Fechamento Comissão Compra")
                                                            : QStringLiteral("Fechamento Frete Compra"));
    } else {
        PnlContaCorrente->hide();
        Pnl_FechamentoComissaEntidade->hide();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::configuraCartaFrete() {
    const QVariant carta = campo("SEQUENCIAL_CARTA_FRETE");
    Q_CartaFrete->Close();
    if (db::IsNull(carta)) {
        gbCartaFrete->hide();
        return;
    }
    Q_CartaFrete->ParamByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).SetValue(carta);
    Q_CartaFrete->Open();
    gbCartaFrete->show();
}

void TF_Nota_Entrada_Detalhe_Novo::configuraTitulos() {
    const bool compensacao =
        Q_Parametros->Active() && !Q_Parametros->IsEmpty() &&
        Q_Parametros->FieldByName(QStringLiteral("UTILIZA_COMPENSACAO_FINANCEIRA")).AsInteger() == 1 &&
        campo("DEVOLUCAO").toInt() == 0;
    pgcTitulos->SetTabVisible(tbsTituloReceber, compensacao);
    pgcTitulos->setVisible(compensacao);
    GrCusto->setMaximumHeight(
        qRound(TabSheetCusto->height() / 2.0) > 0 ? qRound(TabSheetCusto->height() / 2.0) : QWIDGETSIZE_MAX);
    if (compensacao) {
        reabreDaNota(*Q_Titulo_Compensacao);
        if (GrTitulo->parentWidget() != tbsTituloPagar) {
            tbsTituloPagar->layout()->addWidget(GrTitulo);
            GrTitulo->setTitle(QString());
        }
    } else {
        if (GrTitulo->parentWidget() != TabSheetCusto)
            TabSheetCusto->layout()->addWidget(GrTitulo);
        GrTitulo->setTitle(QStringLiteral(" Títulos a Pagar "));
    }
}

void TF_Nota_Entrada_Detalhe_Novo::preparaAbaDocumentos() {
    reabreDaNota(*q_DocumentosRelacionados);
    Q_TipoDocRelacionados->Close();
    Q_TipoDocRelacionados->Open();
    const bool comDocumentos = !q_DocumentosRelacionados->IsEmpty();
    if (comDocumentos) {
        dbcomboTipo->setEnabled(false);
        checkRateioManual->setEnabled(false);
    } else {
        const bool entrada = campo("TIPO_DOCUMENTOS_RELACIONADOS").toString() == QLatin1String("NE");
        checkRateioManual->setVisible(entrada);
        checkRateioManual->setEnabled(entrada);
    }
    grd_DocRelacionados->SetColumnVisible(grd_DocRelacionados->ColumnByField(QStringLiteral("VALOR_RATEIO")),
                                          campo("RATEIO_MANUAL").toInt() != 0);
    const QString s = situacao();
    if (s != QLatin1String("F") && s != QLatin1String("C"))
        HabilitaControles(tsDocumentosRelacionados, true);
}

} // namespace xelpa

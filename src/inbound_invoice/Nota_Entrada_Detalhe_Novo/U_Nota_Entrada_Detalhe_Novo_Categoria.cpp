// The entry category: the exit that shapes the editor for the invoice's category (tabs, header
// groups, party kind, model, series, species, numbering and flags) and the category search; and
// the helpers the header's rules share.
#include "framework/U_XELPA_Banco.h"
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_XELPA.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "inbound_invoice/RegrasCategoriaNota.h"
#include "platform/core/Decimal.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QAction>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>

namespace xelpa {

namespace {

// The category row with its document model; the default series formatted by the model's format.
const char* const kSqlCategoria = R"SQL(SELECT CN.*, MDE.CODIGO CODIGO_MODELO_DOCUMENTO_EFD,
       MDE.DESCRICAO DESC_MODELO_DOCUMENTO_EFD,
       CASE WHEN MDE.FORMATO_SERIE IS NOT NULL AND MDE.SERIE_PADRAO ~ '^ *[0-9]+ *$'
            THEN LTRIM(TO_CHAR(CAST(MDE.SERIE_PADRAO AS numeric), MDE.FORMATO_SERIE))
            ELSE MDE.SERIE_PADRAO END SERIE_PADRAO
  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA CN
  LEFT JOIN XELPA_FIS.MODELO_DOCUMENTO_EFD MDE ON MDE.ID_MODELO_DOCUMENTO_EFD = CN.ID_MODELO_DOCUMENTO_EFD
 WHERE CN.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA)SQL";

} // namespace

// --- helpers of the header's rules

bool TF_Nota_Entrada_Detalhe_Novo::cabecalhoEmEdicao() const {
    const db::DataSetState s = cabecalho().State();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

// Writes only a different value, so that a rule run on an unchanged invoice leaves it unchanged.
void TF_Nota_Entrada_Detalhe_Novo::gravaCampo(const char* name, const QVariant& value) {
    db::Field* f = cabecalho().FindField(QLatin1String(name));
    if (!f)
        return;
    const bool nulo =
        db::IsNull(value) || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
    if (nulo) {
        if (!f->IsNull())
            f->Clear();
        return;
    }
    if (f->IsNull() || f->AsString() != value.toString())
        f->SetValue(value);
}

void TF_Nota_Entrada_Detalhe_Novo::recusaCampo(QWidget* field, const QString& message, int type) {
    ui::MessageDlg(message, static_cast<ui::MsgDlgType>(type), ui::mbOK);
    if (PodeReceberFoco(field))
        field->setFocus(Qt::OtherFocusReason);
    ui::Abort();
}

bool TF_Nota_Entrada_Detalhe_Novo::clienteVinculado() const {
    return DBEdit1->DataField().compare(QLatin1String("CODIGO_FORNECEDOR"), Qt::CaseInsensitive) != 0;
}

void TF_Nota_Entrada_Detalhe_Novo::reabreParametros() {
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(campo("CODIGO_EMPRESA"));
    Q_Parametros->Open();
}

void TF_Nota_Entrada_Detalhe_Novo::reabreEspecieSerie() {
    Q_EspecieSerie->Close();
    Q_EspecieSerie->ParamByName(QStringLiteral("CODIGO")).SetValue(campo("CODIGO_MODELO_DOCUMENTO"));
    Q_EspecieSerie->Open();
}

// A new rural producer's own entry takes the producer species and series of the company's
// parameters; an existing invoice keeps its own.
void TF_Nota_Entrada_Detalhe_Novo::defaultsProdutorRural() {
    if (vNFE_Produtor_Rural != 1 || Q_Parametros->IsEmpty() ||
        cabecalho().State() != db::DataSetState::Insert)
        return;
    gravaCampo("ESPECIE",
               Q_Parametros->FieldByName(QStringLiteral("ESPECIE_NFE_ENT_PRODUTOR_RURAL")).Value());
    gravaCampo("SERIE", Q_Parametros->FieldByName(QStringLiteral("SERIE_NFE_ENT_PRODUTOR_RURAL")).Value());
}

void TF_Nota_Entrada_Detalhe_Novo::ajustaAlturaCabecalho() {
    // The header keeps this height (never less than its left column needs); the tabs below take
    // what the window has left.
    Panel1->setFixedHeight(std::max(grbContratoDespesas->isVisibleTo(this) ? 320 : 220,
                                    pnTopoEsquerdo->minimumSizeHint().height() + 4));
}

bool modeloTransporte(const QString& modelo) {
    return modelo == QLatin1String("57") || modelo == QLatin1String("63") || modelo == QLatin1String("67");
}

void TF_Nota_Entrada_Detalhe_Novo::aplicaEscolha(const QVariant& escolhido, const char* field,
                                                 void (TF_Nota_Entrada_Detalhe_Novo::*exit)()) {
    if (db::IsNull(escolhido) || !cabecalhoEmEdicao())
        return;
    cabecalho().FieldByName(QLatin1String(field)).SetValue(escolhido);
    (this->*exit)();
}

// The model's default series (formatted by the model's format) and species; `especieSempre`
// writes the species even when the model has none.
void TF_Nota_Entrada_Detalhe_Novo::padroesDoModelo(bool especieSempre) {
    reabreEspecieSerie();
    if (Q_EspecieSerie->IsEmpty())
        return;
    const QVariant serie = Q_EspecieSerie->FieldByName(QStringLiteral("SERIE_PADRAO")).Value();
    const QVariant especie = Q_EspecieSerie->FieldByName(QStringLiteral("ESPECIE_PADRAO")).Value();
    if (!db::IsNull(serie)) {
        const bool formata = !Q_EspecieSerie->FieldByName(QStringLiteral("FORMATO_SERIE")).IsNull();
        gravaCampo("SERIE",
                   formata ? Q_EspecieSerie->FieldByName(QStringLiteral("SERIE_FORMATADA")).Value() : serie);
    }
    if (especieSempre || !db::IsNull(especie))
        gravaCampo("ESPECIE", especie);
}

// --- the category search

void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick() {
    gravaCampo("CODIGO_FUNCIONARIO", QVariant());
    gravaCampo("NOME", QVariant());
    if (!PodeReceberFoco(DBEdit28) && isVisible())
        return;
    DBEdit28->setFocus(Qt::OtherFocusReason);
    const QVariant escolhida = PesquisaGlobal(
        QStringLiteral("SELECT C.DESCRICAO \"Descrição\", C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\"\n"
                       "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
                       "  JOIN XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS P\n"
                       "    ON P.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                       " WHERE C.ATIVA = 1\n"
                       " ORDER BY C.DESCRICAO"),
        {}, 2, false);
    if (db::IsNull(escolhida))
        return;
    cabecalho().FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).SetValue(escolhida);
    DBEdit28Exit(DBEdit28);
}

// --- the category exit

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit() {
    DBEdit28Exit(nullptr);
}

// The exit's steps, in order: each applies a rule of the category (RegrasCategoriaNota) to the
// record and the controls.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(QObject* Sender) {
    db::Query& cab = cabecalho();
    // The company's parameters.
    reabreParametros();
    // The category row, read once for the whole exit.
    auto linha = AbreConsulta(QString::fromUtf8(kSqlCategoria),
                              {{QStringLiteral("CATEGORIA"), campo("SEQUENCIAL_CATEGORIA_ENTRADA")}});
    const LinhaCategoria cat(linha.get());
    if (cat.Existe()) {
        v_atualiza_boletim = cat.Numero("IMPRIME_NOTA_DEVOLUCAO") == 0 ? 1 : 0;
        NFE_transferenciaICMS = cat.Numero("NOTA_TRANSFERENCIA_ICMS");
        NFeEstorno = cat.Numero("NFE_ESTORNO");
    }
    // The rest changes the record: only while the header is edited.
    if (!cabecalhoEmEdicao())
        return;
    const bool inserindo = cab.State() == db::DataSetState::Insert;
    categoriaNome(inserindo);
    vInformarQtdeAuxMovEstoque =
        QuantidadeAuxiliar(cat, m_lista.vCalculoFaturamento == QLatin1String("METODO_M"));
    // What follows reads the category's row; an unknown category leaves the flags as they were.
    if (cat.Existe()) {
        categoriaChaves(cat, inserindo);
        categoriaAtivoPermanente();
        categoriaAbas(cat);
        categoriaGrupoPedido(cat);
        categoriaTransporte(cat);
        categoriaParte(cat, inserindo);
        categoriaComplemento(cat);
        categoriaNumeracao(cat, inserindo);
        const AbasCategoria abas = AbasCategoria::Da(cat);
        PageControl1->SetTabVisible(tsDocumentosRelacionados, abas.documentosRelacionados);
        GroupBox4->setVisible(abas.recepcaoFisica);
        v_nf_importacao_cat108 = ImportacaoCat108(cat);
    }
    // The category's purchase-order requirement, when it states one.
    if (!db::IsNull(cat.Valor("OBRIGATORIO_ORDEM_COMPRA")))
        obriga_ordem_compra = cat.Numero("OBRIGATORIO_ORDEM_COMPRA");
    configuraSolicitante();
    ajustaAlturaCabecalho();
    configuraComissao();
    SpeedButton8->setEnabled(solicita_boletim_ocorrencia == 1);
    SpeedButton9->setEnabled(solicita_boletim_ocorrencia == 1);
    // An NF-e model names its species.
    if (inserindo && campo("CODIGO_MODELO_DOCUMENTO").toString() == QLatin1String("55"))
        gravaCampo("ESPECIE", QStringLiteral("NFe"));
    // Leaving the category, the focus goes to the first identifying field that takes it.
    if (Sender == DBEdit28)
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdtCNPJPessoa, DBEdit4, DBEdit25, DBEdit30,
                                                          dbNFOrigem, dbSerieOrigem})
            if (PodeReceberFoco(w)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    // Tabs and groups that follow the model and the category.
    configuraAbaEnergia();
    exibePageControlInferior();
    configuraTransporte();
    v_sequencial_categoria_entrada_old = campo("SEQUENCIAL_CATEGORIA_ENTRADA");
    exibeConsultaChaveAcesso();
}

// The referenced-documents tab hides until the category says; the category's name, when the user
// may use it. The category's complement flag decides which fields show; it is never written into
// the origin invoice's number.
void TF_Nota_Entrada_Detalhe_Novo::categoriaNome(bool inserindo) {
    PageControl1->SetTabVisible(tsDocumentosRelacionados, false);
    db::Field& categoria = cabecalho().FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"));
    if (!inserindo && categoria.Value() == categoria.OldValue())
        return;
    auto permitida = AbreConsulta(QStringLiteral("SELECT SUBSTR(C.DESCRICAO, 1, 40) DESCRICAO\n"
                                                 "  FROM XELPA_MAT.CATEGORIA_NOTA_ENTRADA C\n"
                                                 "  JOIN XELPA_MAT.CATEGORIAS_ENTRADA_PERMITIDAS P\n"
                                                 "    ON P.SEQUENCIAL_CATEGORIA_ENTRADA = "
                                                 "C.SEQUENCIAL_CATEGORIA_ENTRADA\n"
                                                 " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA\n"
                                                 "   AND C.ATIVA = 1"),
                                  {{QStringLiteral("CATEGORIA"), categoria.Value()}});
    gravaCampo("NOME_CATEGORIA", permitida->IsEmpty()
                                     ? QVariant()
                                     : permitida->FieldByName(QStringLiteral("DESCRICAO")).Value());
}

// The category's switches the editor keeps; a new invoice takes the category's flags, model and
// series; the key panel; a rural producer's invoice takes the producer defaults.
void TF_Nota_Entrada_Detalhe_Novo::categoriaChaves(const LinhaCategoria& cat, bool inserindo) {
    const ChavesCategoria k = ChavesCategoria::Da(cat);
    vNFE_Produtor_Rural = k.produtorRural;
    utiliza_registroc100 = k.registroC100;
    vObrigatorioTituloPagar = k.tituloObrigatorio;
    vRealizaApontamentoRetornoNotaRemessa = k.apontamentoRetorno;
    utilizaQuantidadeCaixa = k.quantidadeCaixa;
    valida_comissao = k.validaComissao;
    valida_comissao_compra = k.validaComissaoCompra;
    valida_fechamento_frete_compra = k.validaFechamentoFrete;
    vNF_Frete = k.frete;
    FsolicitarBoletimOcorrencia = k.solicitarBoletim;
    if (inserindo)
        for (const auto& [coluna, valor] : FlagsDaNotaNova(cat))
            gravaCampo(coluna, valor);
    gravaCampo("IMPRIME_NOTA", cat.Valor("IMPRIME_NOTA_DEVOLUCAO"));
    if (inserindo) {
        for (const auto& [coluna, valor] : ModeloDaNotaNova(cat))
            gravaCampo(coluna, valor);
        v_codigo_modelo_documento_old = campo("CODIGO_MODELO_DOCUMENTO").toString();
    }
    ExibeChaveAcesso();
    v_credito_icms_ativo_permanente = cat.Numero("CREDITO_ICMS_ATIVO_PERMANENTE");
    if (vNFE_Produtor_Rural == 1) {
        reabreParametros();
        defaultsProdutorRural();
    }
}

// An invoice giving ICMS credit on fixed assets has no totals of its own and no payables typed by
// hand.
void TF_Nota_Entrada_Detalhe_Novo::categoriaAtivoPermanente() {
    const bool ativo = v_credito_icms_ativo_permanente == 1;
    for (const char* nome :
         {"TOTAL_PRODUTOS", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_SERVICO", "VALOR_TOTAL"}) {
        for (auto* e : Panel3->findChildren<ui::DBEdit*>())
            if (e->DataField().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0) {
                e->setEnabled(!ativo);
                CorCampo(e, !ativo);
            }
        if (ativo) {
            db::Field* f = cabecalho().FindField(QLatin1String(nome));
            if (f && (f->IsNull() || !f->AsBCD().IsZero()))
                f->SetAsBCD(core::Decimal());
        }
    }
    for (QToolButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
        b->setEnabled(!ativo && v_credito_icms_ativo_permanente == 0);
    grd_Titulo_Pagar->setEnabled(true);
}

// The tax-authority notes, the reception number, the freight invoice's destination state, the taxes,
// equipment and invoice tabs.
void TF_Nota_Entrada_Detalhe_Novo::categoriaAbas(const LinhaCategoria& cat) {
    const AbasCategoria abas = AbasCategoria::Da(cat);
    grpInformacoesfisco->setMaximumWidth(qMax(1, qRound(GroupBox3->width() / 2.0)));
    grpInformacoesfisco->setVisible(abas.notasDoFisco);
    PnRecepcao->setVisible(abas.numeroRecepcao);
    Estoque = cat.Numero("ESTOQUE");
    PageControl1->SetTabVisible(TabSheetFrete, false);
    if (cat.Sim("FRETE")) {
        pnDistribuicaoFinanceiraTopo->show();
        Label35->show();
        DBLookupComboBox1->show();
        Q_UF->Close();
        Q_UF->Open();
    } else {
        Label35->hide();
        DBLookupComboBox1->hide();
        Q_UF->Close();
        gravaCampo("UF_DESTINO", QVariant());
    }
    PageControl1->SetTabVisible(TabSheetImpostos, abas.impostos);
    if (abas.impostos) {
        GrIcmsIpi->setVisible(abas.icmsIpi);
        GrOutrosImpostos->setVisible(abas.outrosImpostos);
    }
    PageControl1->SetTabVisible(TabSheetEquipamento, abas.equipamento);
    PageControl1->SetTabVisible(TabInvoice, abas.invoice);
}

// The order group of the header, then the cattle orders' group over it; the accounting tab, when
// the installation uses cost objects.
void TF_Nota_Entrada_Detalhe_Novo::categoriaGrupoPedido(const LinhaCategoria& cat) {
    switch (GrupoPedidoDa(cat)) {
    case GrupoPedido::Boletim:
        GroupBox6->show();
        GroupBox1->hide();
        gbOrdemAbastecimento->hide();
        solicita_boletim_ocorrencia = 1;
        exige_ordem_abastecimento = 0;
        GRB_RegraFinanceira->setVisible(novaDevolucaoFinanceira());
        break;
    case GrupoPedido::Abastecimento:
        GroupBox6->hide();
        GRB_RegraFinanceira->hide();
        GroupBox1->hide();
        gbOrdemAbastecimento->show();
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 1;
        break;
    case GrupoPedido::Contrato:
        grbContratoDespesas->show();
        for (QWidget* w :
             std::initializer_list<QWidget*>{GroupBox1, GroupBox6, GRB_RegraFinanceira, gbOrdemAbastecimento,
                                             gbCartaFrete, groupOrdemCompraAnimais})
            w->hide();
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 0;
        contrato_despesa = 1;
        break;
    case GrupoPedido::OrdemCompra:
        grbContratoDespesas->hide();
        GroupBox1->show();
        GroupBox6->hide();
        GRB_RegraFinanceira->hide();
        gbOrdemAbastecimento->hide();
        solicita_boletim_ocorrencia = 0;
        exige_ordem_abastecimento = 0;
        contrato_despesa = 0;
        break;
    }
    if (cat.Sim("EXIGE_ORDEM_COMPRA_ANIMAIS")) {
        GroupBox6->hide();
        GRB_RegraFinanceira->hide();
        GroupBox1->hide();
        solicita_boletim_ocorrencia = 0;
        groupOrdemCompraAnimais->show();
    } else {
        groupOrdemCompraAnimais->hide();
    }
    PageControl2->SetTabVisible(tbsContabil,
                                config("UTILIZA_OBJETO_CUSTO_ENTRADA").toString() == QLatin1String("1"));
}

// The transport tab and its fields; a freight invoice without the transport tab shows only the
// freight modality.
void TF_Nota_Entrada_Detalhe_Novo::categoriaTransporte(const LinhaCategoria& cat) {
    if (SemTransporte(cat, modeloTransporte(campo("CODIGO_MODELO_DOCUMENTO").toString()), int(NFeEstorno))) {
        PageControl2->SetTabVisible(tbsTransporte, false);
        DBEdit14->SetEditMask(QString());
        PnlQuantVol->hide();
    } else {
        PageControl2->SetTabVisible(tbsTransporte, true);
        DBEdit14->SetEditMask(QStringLiteral("LLL 0A00"));
        if (cat.Sim("IMPORTACAO") || NFeEstorno == 1)
            PnlQuantVol->show();
    }
    const bool transporteVisivel = PageControl2->TabVisible(tbsTransporte);
    auto mostraDetalhes = [&](bool mostra) {
        for (QWidget* w : std::initializer_list<QWidget*>{Label18, DBEdit14, DBEdit15, Label16, DBEdit13,
                                                          b_transportadora, DBText18, Pn_ModalidadeTransporte,
                                                          Label20, DBEdit17, b_modalidade, DBText19})
            w->setVisible(mostra);
    };
    auto reabreModalidadeFrete = [&] {
        Q_ModalidadeFrete->Close();
        Q_ModalidadeFrete->ParamByName(QStringLiteral("VERSAO_XML_NFE"))
            .SetValue(Q_Parametros->IsEmpty()
                          ? QVariant(QStringLiteral("3.10"))
                          : Q_Parametros->FieldByName(QStringLiteral("VERSAO_XML_NFE")).Value());
        Q_ModalidadeFrete->Open();
    };
    if (!cat.Sim("FRETE") || transporteVisivel) {
        if (transporteVisivel) {
            reabreModalidadeFrete();
            mostraDetalhes(true);
        }
    } else {
        PnlTransporte->show();
        reabreModalidadeFrete();
        mostraDetalhes(false);
    }
}

// The party: a client for returns (a new return the company prints takes the model's defaults, or
// the parameters' series and species when the company numbers its returns), a supplier otherwise.
void TF_Nota_Entrada_Detalhe_Novo::categoriaParte(const LinhaCategoria& cat, bool inserindo) {
    if (!ParteCliente(cat)) {
        HabilitaFornecedorOuCliente(0);
        gravaCampo("CODIGO_CLIENTE", QVariant());
        return;
    }
    HabilitaFornecedorOuCliente(1);
    gravaCampo("CODIGO_FORNECEDOR", QVariant());
    if (!inserindo || !cat.Sim("IMPRIME_NOTA_DEVOLUCAO"))
        return;
    reabreParametros();
    const bool controla =
        !Q_Parametros->IsEmpty() &&
        Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA")).AsInteger() == 1;
    if (!controla) {
        if (situacao() != QLatin1String("F")) {
            padroesDoModelo(true);
            defaultsProdutorRural();
        }
    } else if (!Q_Parametros->IsEmpty()) {
        // The company numbers its returns itself: the number is drawn by the save, from the
        // series' numbering, once every check has passed (never a MAX + 1 here).
        gravaCampo("SERIE", Q_Parametros->FieldByName(QStringLiteral("SERIE_MATERIA_PRIMA")).Value());
        gravaCampo("ESPECIE", Q_Parametros->FieldByName(QStringLiteral("ESPECIE_MATERIA_PRIMA")).Value());
    }
}

// The complement's origin shows only for complement invoices; otherwise it is cleared.
void TF_Nota_Entrada_Detalhe_Novo::categoriaComplemento(const LinhaCategoria& cat) {
    const bool complemento = cat.Sim("NOTA_COMPLEMENTO");
    for (QWidget* w : std::initializer_list<QWidget*>{LblNFOrigem, dbNFOrigem, b_NF_Origem,
                                                      LblSerieComplemento, dbSerieOrigem})
        w->setVisible(complemento);
    if (!complemento) {
        gravaCampo("NOTA_COMPLEMENTO", QVariant());
        gravaCampo("SERIE_COMPLEMENTO", QVariant());
    }
}

// Numbering and the model's defaults.
void TF_Nota_Entrada_Detalhe_Novo::categoriaNumeracao(const LinhaCategoria& cat, bool inserindo) {
    const QList<QWidget*> numeracao = {DBEdit2, DBEdit3, DBEdit4, DBEdit25, DBEdit30};
    if (NumeracaoPropria(cat, m_lista.utiliza_nfe)) {
        // An NF-e the company issues itself: its number is drawn by the save (the series'
        // numbering), its species and series come from the parameters.
        reabreParametros();
        if (inserindo && !Q_Parametros->IsEmpty()) {
            const auto [serie, especie] = SerieEspecieDaNumeracaoPropria(cat);
            gravaCampo("SERIE", Q_Parametros->FieldByName(serie).Value());
            gravaCampo("ESPECIE", Q_Parametros->FieldByName(especie).Value());
            gravaCampo("ORIGEM", QStringLiteral("D"));
        }
        for (QWidget* w : numeracao)
            w->setEnabled(false);
        return;
    }
    if (inserindo)
        gravaCampo("ORIGEM", QStringLiteral("M"));
    for (QWidget* w : numeracao)
        w->setEnabled(true);
    // An existing invoice keeps the species and series it has.
    if (inserindo && situacao() != QLatin1String("F")) {
        padroesDoModelo(false);
        defaultsProdutorRural();
    }
}

bool TF_Nota_Entrada_Detalhe_Novo::novaDevolucaoFinanceira() {
    const QVariant inicio = config("INICIO_NOVA_DEV_FINANCEIRA");
    const QVariant entrada = campo("DATA_ENTRADA");
    return !db::IsNull(inicio) && !db::IsNull(entrada) && entrada.toDateTime() >= inicio.toDateTime();
}

} // namespace xelpa

namespace xelpa {

void TF_Nota_Entrada_Detalhe_Novo::ligaCabecalho() {
    auto botao = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Novo::*handler)()) {
        ui::Connect(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    botao(b_categoria, &TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick);
    botao(b_empresa, &TF_Nota_Entrada_Detalhe_Novo::b_empresaClick);
    botao(b_fornecedor, &TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick);
    botao(b_propriedade, &TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick);
    botao(b_solicitante, &TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick);
    botao(b_transportadora, &TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick);
    botao(b_modalidade, &TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick);
    botao(btnCidadeOrigem, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick);
    botao(btnCidadeDestino, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick);
    botao(b_moeda, &TF_Nota_Entrada_Detalhe_Novo::b_moedaClick);
    botao(SpeedButton7, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click);
    botao(SpeedButton5, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click);
    botao(b_NF_Origem, &TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick);
    botao(SbtContaCorrente, &TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick);
    botao(b_comissaoentidade, &TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick);

    auto saida = [this](QWidget* campo, void (TF_Nota_Entrada_Detalhe_Novo::*rule)()) {
        SetOnExit(campo, [this, rule](QObject*) { (this->*rule)(); });
    };
    SetOnExit(DBEdit28, [this](QObject* sender) { DBEdit28Exit(sender); });
    saida(DBEdit5, &TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit);
    saida(DBEdit1, &TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit);
    saida(DBEdtCNPJPessoa, &TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit);
    saida(DBEdit32, &TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit);
    saida(DBEdit11, &TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit);
    saida(DBEdtModeloDocumento, &TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit);
    saida(DBEdit3, &TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit);
    saida(DBEdit13, &TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit);
    saida(DBEdit17, &TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit);
    saida(DBEdit19, &TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit);
    saida(DBEdit22, &TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit);
    saida(DBEdit31, &TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit);
    saida(DBEdit16, &TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit);
    saida(DBContaCorrente, &TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit);
    saida(DBE_ComissaoEntidade, &TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit);
    saida(DBDateEdit1, &TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit);

    SetOnEnter(DBEdit1, [this] { DBEdit1Enter(); });
    SetOnEnter(DBEdtCNPJPessoa, [this] { DBEdit1Enter(); });
    SetOnEnter(DBDateEdit1, [this] { DBDateEdit1Enter(); });
    SetOnEnter(dbDataEmissao, [this] { dbDataEmissaoEnter(); });
    for (QLineEdit* parte : {static_cast<QLineEdit*>(DBEdit1), static_cast<QLineEdit*>(DBEdtCNPJPessoa)})
        ui::Connect(parte, &QLineEdit::textEdited, this, [this] { DBEdit1Change(); });
    // Empty party fields say what they take.
    DBEdit1->setPlaceholderText(QStringLiteral("Código"));
    DBEdtCNPJPessoa->setPlaceholderText(QStringLiteral("CNPJ"));
}

} // namespace xelpa

/*
 * Voids a range of NF-e or NFS-e numbers for one company and lists the ranges voided before. The
 * caller picks the kind with setarTipoInutilizacao and may replace codigo_empresa, both before the
 * form is shown, because FormShow loads the grid from them. The button leads through the
 * confirmation and the check of the typed range to enviarInutilizacao, which posts the request,
 * and then to validaRetornoInutilizacao, which records the range and refreshes the form. m_tipo
 * decides both the grid's filter and the document the request is addressed to.
 */
#include "edocs/eDoc/U_Inutilizacao_eDoc.h"
#include "edocs/eDoc/U_Inutilizacao_Comum.h"

#include "edocs/manager/ParametrosEDoc.h"
#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Dialogs.h"

#include <QToolButton>

#include <exception>

namespace edocs {

namespace {

// With :TIPO = 0 the series condition is switched off and the company's ranges of every series are
// listed; with 1 only those of the series in SERIE_NFSE remain. An operation other than 0 or 1
// shows as empty, since the CASE has no ELSE.
const char* const kSqlInutilizacoesNFe =
    R"(SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO_FORMATADO,
       I.DATA_CRIACAO, I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO,
       CASE I.INDICADOR_OPERACAO WHEN 0 THEN '0 - Entrada' WHEN 1 THEN '1 - Saída' END OPERACAO
  FROM XELPA_MAT.INUTILIZACAO_NFE I
 WHERE I.CODIGO_EMPRESA = :CODIGO_EMPRESA AND I.NUMERO_PROTOCOLO IS NOT NULL
   AND (:TIPO = 0 OR I.SERIE = (SELECT P.SERIE_NFSE FROM XELPA_VEN.PARAMETROS P
                                 WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA))
 ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC)";

} // namespace

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(QWidget* parent)
    : TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Inutilizacao_eDoc"));
    Q_Inutilizacoes = new db::Query(this);
    Q_Inutilizacoes->setObjectName(QStringLiteral("Q_Inutilizacoes"));
    Q_Inutilizacoes->SQL().SetText(QString::fromUtf8(kSqlInutilizacoesNFe));
    DS_Inutilizacoes = new db::DataSource(this, Q_Inutilizacoes);
    DS_Inutilizacoes->setObjectName(QStringLiteral("DS_Inutilizacoes"));
    SetupClient(static_cast<Ui::TF_Inutilizacao_eDoc&>(*this));
    MoveToToolBar(Botoes_ToolBar1);
    ui::BindDataControls(this);
    resize(760, 420);
    // Only the mouse changes the operation.
    cmbOperacao->setFocusPolicy(Qt::NoFocus);
    xelpa::ColunasGrade(*DBGridInutilizacoes, {{"SERIE", "Série", 50},
                                               {"NUMERO_INICIAL", "Faixa Inicial", 80},
                                               {"NUMERO_FINAL", "Faixa Final", 80},
                                               {"MOTIVO_FORMATADO", "Motivo", 220},
                                               {"DATA_CRIACAO", "Data", 120, "dd/mm/yyyy hh:nn:ss"},
                                               {"NUMERO_PROTOCOLO", "Protocolo", 110},
                                               {"USUARIO_CRIACAO", "Usuário", 80},
                                               {"OPERACAO", "Operação", 90}});
    // Set here and not in FormShow, so a company assigned by the caller after construction is
    // kept.
    codigo_empresa = xelpa::EmpresaAtual();
    ui::Connect(btnInutilizar, &QToolButton::clicked, this, [this] { B_GravaClick(); });
}

// Only exactly 1 selects NFS-e; 0, 2 or 0.5 all give 0, which is NF-e.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) {
    m_tipo = pnota_servico_eletronica == 1 ? 1 : 0;
}

void TF_Inutilizacao_eDoc::FormShow() {
    TF_Single_Form5::FormShow();
    abreInutilizacoes();
    limpa();
}

// Closes the query first so that it runs again with the present company and type; it serves both
// the first load and the reload after a range is recorded.
void TF_Inutilizacao_eDoc::abreInutilizacoes() {
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(codigo_empresa);
    Q_Inutilizacoes->ParamByName(QStringLiteral("TIPO")).SetAsInteger(m_tipo);
    Q_Inutilizacoes->Open();
}

// Clears the four typed fields only; the operation chosen in cmbOperacao stays for the next range.
void TF_Inutilizacao_eDoc::limpa() {
    inutilizacao::limpa({SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO});
}

FaixaInutilizacao TF_Inutilizacao_eDoc::faixa() const {
    return inutilizacao::faixaDe(SERIE, NUMERO_INICIAL, NUMERO_FINAL, MOTIVO);
}

void TF_Inutilizacao_eDoc::B_GravaClick() {
    if (inutilizacao::confirma())
        inutiliza();
}

void TF_Inutilizacao_eDoc::inutiliza() {
    const FaixaInutilizacao f = faixa();
    // No issuer is chosen on this form, so the check is told not to ask for one and the last
    // argument is just a filler.
    if (inutilizacao::faixaAceita(f, false, false))
        enviarInutilizacao(f);
}

void TF_Inutilizacao_eDoc::enviarInutilizacao(const FaixaInutilizacao& f) {
    // Everything, the opening of the parameters included, runs inside envia, so a standard
    // exception from any step is shown in its error box and the typed range stays in the edits.
    inutilizacao::envia([&] {
        db::Query parametros;
        AbreParametrosEDoc(parametros, codigo_empresa);
        GerenciadorDocumentos manager;
        manager.configurarParametrosEDoc(parametros, QVariant());
        // A reference into manager, taken after the configuration and valid only while manager
        // lives, which is until the end of this lambda.
        const ParametrosManager& p = manager.Parametros();
        const QString retorno =
            manager.Post(Caminho(m_tipo == 0 ? Documento::NFe : Documento::NFSe, Operacao::Inutiliza),
                         camposInutilizacaoNFe(p.grupo, p.cnpj, anoDoBanco(*db::Connection::Default()), f));
        // Comes before the recording, so that an exception raised for this reply leaves nothing
        // stored.
        validaExceptionInutilizacao(retorno);
        validaRetornoInutilizacao(retorno);
    });
}

// Stores the range while the edits still hold it, because faixa() reads them again; limpa
// therefore has to come last.
void TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const QString& retorno) {
    const RetornoInutilizacao r = lerRetornoInutilizacao(retorno, false);
    protocolo = r.protocolo;
    retornoEdoc = r.mensagem;
    // The operation as it stands when the range is saved.
    gravarInutilizacaoNFe(*db::Connection::Default(), faixa(), codigo_empresa, cmbOperacao->currentIndex(),
                          protocolo);
    ui::MessageDlg(retornoEdoc, ui::mtInformation, ui::mbOK);
    abreInutilizacoes();
    limpa();
}

} // namespace edocs

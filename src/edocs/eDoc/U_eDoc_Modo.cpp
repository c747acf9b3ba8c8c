// Emission modes and contingency on the console: the mode selector of the page (its entries, the
// FS-DA entry disabled for a company that does not permit it, the mode it reads), the mode change
// asked of the manager after a confirmation, the contingency reasons, the mode stamped on an NF-e
// before it is sent, the log line of a document's result, the EPEC alert strip with its watch and
// the status button's release.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDocContingenciaEPEC.h"
#include "edocs/eDoc/U_eDoc_Interno.h"
#include "platform/ui/ModalRunner.h"

#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QStandardItemModel>
#include <QTimer>

namespace edocs {

using namespace interno;

namespace {

// The item data that marks a disabled selector entry, and the property that keeps the position
// last accepted.
constexpr int kMarcaDesabilitado = Qt::UserRole;
const char* const kTag = "Tag";

// A negative index means nothing is selected and counts as not disabled. Entries that were never
// marked have no data, which toInt reads as 0.
bool desabilitado(const QComboBox& combo, int index) {
    return index >= 0 && combo.itemData(index, kMarcaDesabilitado).toInt() == 1;
}

} // namespace

void TF_eDoc::ligaModo() {
    // Gives comboModoChange a position to fall back on before the first change arrives.
    comboModo->setProperty(kTag, comboModo->currentIndex());
    // Fires for changes made by code as well as by the user, which is why the methods that move
    // the selector themselves block its signals. On a user's choice it arrives before activated,
    // so Tag is already up to date when the confirmation is asked.
    ui::Connect(comboModo, &QComboBox::currentIndexChanged, this, [this](int i) { comboModoChange(i); });
    // A choice the user makes in the list (the list closing on an entry) asks for the change.
    ui::Connect(comboModo, &QComboBox::activated, this, [this] { comboModoCloseUp(); });
    ui::Connect(TimerAtualizaStatus, &QTimer::timeout, this, [this] { TimerAtualizaStatusTimer(); });
    ui::Connect(TimerStandBy, &QTimer::timeout, this, [this] { TimerStandByTimer(); });
    ui::Connect(btnContingencia, &QToolButton::clicked, this, [this] { btnContingenciaClick(); });
}

// ------------------------------------------------------------------ the selector

TFormaEmissao TF_eDoc::retornaFormaEmissaoNFe() const {
    // The NF-e mode is worked out from the text as well as the position, so the entry captions
    // matter here; the CT-e one below goes by position alone.
    return FormaEmissaoNFe(comboModo->currentIndex(), comboModo->currentText());
}

TFormaEmissao TF_eDoc::retornaFormaEmissaoCTe() const {
    return FormaEmissaoCTe(comboModo->currentIndex());
}

QString TF_eDoc::retornaMotivoContingencia() const {
    // With no reason selected an empty text is returned, whatever the combo box may display.
    return ComboBoxMotivoContingencia->currentIndex() < 0 ? QString()
                                                          : ComboBoxMotivoContingencia->currentText();
}

void TF_eDoc::carregarMotivosContingencia(const QString& motivos) {
    ComboBoxMotivoContingencia->clear();
    ComboBoxMotivoContingencia->addItems(PartesDaLista(motivos));
    // Qt selects the first entry when items are added to an empty combo box. Clearing that choice
    // makes the user pick a reason instead of getting one by default.
    ComboBoxMotivoContingencia->setCurrentIndex(-1);
}

void TF_eDoc::DesabilitarItemModo(QComboBox* combo, int index, bool desabilitar) {
    // This can disable an entry but not enable it again: with desabilitar false it does nothing.
    // An entry already marked is skipped too, so its caption does not go through TextoDesabilitado
    // twice.
    if (!combo || vPermiteContigenciaFSDA || index < 0 || index >= combo->count() || !desabilitar ||
        desabilitado(*combo, index))
        return;
    // The entry being disabled may be the one remembered as accepted. With -1 in its place,
    // comboModoChange falls back to no selection rather than to a disabled entry.
    if (combo->currentIndex() == index)
        combo->setProperty(kTag, -1);
    // The mark is what desabilitado reads. It is needed besides the item's own state because
    // setCurrentIndex can still reach an entry that the list will not let the user pick.
    combo->setItemData(index, 1, kMarcaDesabilitado);
    combo->setItemText(index, TextoDesabilitado(combo->itemText(index)));
    // The list draws the entry as disabled and does not let it be chosen.
    if (auto* modelo = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = modelo->item(index))
            item->setEnabled(false);
}

void TF_eDoc::carregarModosNFe() {
    abreParametros();
    // Without a parameter row the list is built with SVC-RS.
    const QString svc = Q_Parametros->IsEmpty() ? QStringLiteral("SVC-RS") : texto(*Q_Parametros, "SVC");
    {
        // Clearing and filling move the current index, and each move would otherwise reach
        // comboModoChange and overwrite Tag. With the signals blocked, Tag has to be set by hand
        // below.
        const QSignalBlocker quieto(comboModo);
        comboModo->clear();
        comboModo->addItems(ModosNFe(svc));
        comboModo->setCurrentIndex(0);
        comboModo->setProperty(kTag, 0);
    }
    // Must follow the filling, since clear removes the old entries together with their marks.
    DesabilitarItemModo(comboModo, kPosicaoFSDA, true);
}

void TF_eDoc::carregarModosCTe() {
    {
        const QSignalBlocker quieto(comboModo);
        comboModo->clear();
        comboModo->addItems(ModosCTe());
        comboModo->setCurrentIndex(0);
        comboModo->setProperty(kTag, 0);
    }
    DesabilitarItemModo(comboModo, kPosicaoFSDA, true);
}

bool TF_eDoc::permiteContingenciaFSDA(const QVariant& codigo_empresa) const {
    return PermiteContingenciaFSDA(codigo_empresa);
}

void TF_eDoc::comboModoChange(int index) {
    // When FS-DA is permitted DesabilitarItemModo marks nothing, so there is nothing to undo.
    if (vPermiteContigenciaFSDA)
        return;
    // Example: Tag holds 0 and the selector moves to a disabled entry; it is put back to 0 and Tag
    // stays as it was. The blocker keeps that correction from calling this method again.
    if (desabilitado(*comboModo, index)) {
        const QSignalBlocker quieto(comboModo);
        comboModo->setCurrentIndex(comboModo->property(kTag).toInt());
    } else {
        comboModo->setProperty(kTag, index);
    }
}

void TF_eDoc::mostraMotivo() {
    // Position 0 is the one mode that needs no contingency reason.
    GroupBoxMotivoContingencia->setVisible(comboModo->currentIndex() != 0);
}

void TF_eDoc::voltaModo() {
    // Back to the mode the manager was last known to be in.
    const QSignalBlocker quieto(comboModo);
    // "modoAceito" differs from Tag: Tag follows each permitted move of the selector, even one not
    // yet confirmed, while this one is written after the manager accepts a change or reports its
    // mode. Before it is first set it reads as 0, the first entry.
    comboModo->setCurrentIndex(comboModo->property("modoAceito").toInt());
    comboModo->setProperty(kTag, comboModo->currentIndex());
    mostraMotivo();
}

void TF_eDoc::comboModoCloseUp() {
    if (!vPermiteContigenciaFSDA && comboModo->currentIndex() == kPosicaoFSDA) {
        comboModo->setCurrentIndex(0);
        ui::MessageDlg(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."),
                       ui::mtWarning, ui::mbOK);
        return;
    }
    if (ui::MessageDlg(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes) {
        // Nothing is asked of the manager, so the selector shows the mode in force.
        voltaModo();
        return;
    }
    // The selector stays on the new entry while the change is asked for; putting it back after a
    // refusal is left to the path of each document type.
    alterarModoFacade();
}

void TF_eDoc::alterarModoFacade() {
    // The CT-e page is tested first, then the MDF-e tab, and NF-e is what remains. The CT-e path
    // takes care of its own outcome.
    if (paginaCTeAtiva())
        return alterarModoCTe(retornaFormaEmissaoCTe().descricao);
    if (abaMDFeAtiva()) {
        // MDF-e knows two modes: position 1 asks for contingency and every other position for
        // normal.
        if (!alterarModoMDFe(comboModo->currentIndex() == 1 ? QStringLiteral("CONTINGENCIA")
                                                            : QStringLiteral("NORMAL")))
            voltaModo();
        return;
    }
    // The EPEC watch is armed after any accepted NF-e mode, not just the normal one;
    // TrataIndicadoresContingencia checks the mode at each tick.
    if (alterarModoNFe(retornaFormaEmissaoNFe().descricao))
        HabilitarControleContingenciaEPEC(true);
}

bool TF_eDoc::alterarModoNFe(const QString& modo) {
    try {
        RichProgresso->clear();
        exibirLog(QStringLiteral("Solicitando alteração de modo ..."), kCorProgresso);
        const QString retorno = AlterarModoNFe(manager, modo);
        exibirLog(QStringLiteral("recuperando retorno ..."), kCorProgresso);
        // A reply can arrive and still be a refusal. validarModo returns nothing, so an exception
        // is its one way to reject, and it is handled below exactly like a failed request.
        validarModo(retorno);
    } catch (const core::Exception& erro) {
        recusaModo(erro.Message());
        return false;
    }
    // Reported only now that the manager's reply passed the check.
    comboModo->setProperty("modoAceito", comboModo->currentIndex());
    mostraMotivo();
    ui::MessageDlg(MensagemModoAlterado(modo), ui::mtInformation, ui::mbOK);
    return true;
}

void TF_eDoc::recusaModo(const QString& mensagem) {
    exibirLog(mensagem, kCorFalha);
    ui::MessageDlg(
        QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") +
            mensagem,
        ui::mtError, ui::mbOK);
    // Done last, so the refused mode stays in view while the user reads the message.
    voltaModo();
}

void TF_eDoc::validarModo(const QString& retorno) {
    exibirLog(TextoDoModo(retorno, manager.delimitador()), kCorProgresso);
}

void TF_eDoc::atualizarModoEmissao() {
    if (paginaCTeAtiva())
        return atualizarModoEmissaoCTe();
    try {
        const int posicao = PosicaoDoModo(ModoOperacaoManager(manager, QStringLiteral("nfe")));
        // A mode with no usable entry in this list, whether out of range or disabled, leaves the
        // selector where it is.
        if (posicao >= 0 && posicao < comboModo->count() && !desabilitado(*comboModo, posicao)) {
            const QSignalBlocker quieto(comboModo);
            comboModo->setCurrentIndex(posicao);
            comboModo->setProperty(kTag, posicao);
        }
        comboModo->setProperty("modoAceito", comboModo->currentIndex());
        mostraMotivo();
    } catch (const core::Exception& erro) {
        // A manager that does not answer is recorded in this flag and in the log. The exception
        // stops here, so the caller carries on.
        FSemControle = true;
        exibirLog(QStringLiteral(
                      "Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [") +
                      erro.Message() + QLatin1Char(']'),
                  kCorFalha);
    }
}

// ------------------------------------------------------------------ stamping and results

void TF_eDoc::setarFormaEmissaoNFe(core::Chave id_nota, int forma_emissao, const QString& justificativa) {
    // The edocs:: qualifier is required: inside the class the plain name finds this same method,
    // which would call itself without end.
    edocs::setarFormaEmissaoNFe(id_nota, forma_emissao, justificativa);
}

void TF_eDoc::aplicarFormaEmissaoNFe(TNFe& nfe) {
    const TFormaEmissao forma = retornaFormaEmissaoNFe();
    // The mode goes to two places, the object about to be sent and the record stored under its id,
    // and both come from one reading of the selector so that they agree.
    nfe.descricaoFormaEmissao = forma.descricao;
    setarFormaEmissaoNFe(nfe.id_nota, forma.codigo, retornaMotivoContingencia());
}

void TF_eDoc::exibirRetornoNFe(const TRetornoManager& r, const QString& prefixo) {
    static const QStringList kContingencia{QStringLiteral("FS-DA"), QStringLiteral("DPEC"),
                                           QStringLiteral("SCAN"), QStringLiteral("EPEC")};
    const QString simples =
        prefixo + QStringLiteral(": ") + r.numero_documento + QStringLiteral(" : ") + r.descricaoRetorno;
    const QString comCodigo = prefixo + QStringLiteral(": ") + r.numero_documento +
                              QStringLiteral(" : Código ") + r.codigoRetorno.trimmed() +
                              QStringLiteral("  ") + r.descricaoRetorno;
    // The order of the tests matters. Situation P is good news when the document went out in one
    // of the listed contingency modes, and a failure otherwise. So P with EPEC is logged as a
    // success without a code, while P with any other mode falls to the next test and is logged as
    // a failure with its code. C and A are successes, D and G failures, and anything else counts
    // as still in progress.
    if ((r.situacao == u"P" && kContingencia.contains(r.descricaoFormaEmissao)) || r.situacao == u"C")
        exibirLog(simples, kCorSucesso);
    else if (r.situacao == u"P" || r.situacao == u"D" || r.situacao == u"G")
        exibirLog(comCodigo, kCorFalha);
    else if (r.situacao != u"A")
        exibirLog(comCodigo, kCorProgresso);
    else
        exibirLog(simples, kCorSucesso);
}

bool TF_eDoc::ServicoSefazParalisado(const QString& retorno) {
    QString mensagem;
    // Here too the qualifier picks the free function, which fills the message; this method adds
    // the log line.
    if (!edocs::ServicoSefazParalisado(retorno, &mensagem))
        return false;
    exibirLog(mensagem, kCorFalha);
    return true;
}

// ------------------------------------------------------------------ the EPEC watch

void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao) {
    if (!Q_Parametros->Active())
        abreParametros();
    // The pending documents are counted only in the mode with code 1 and with the control switched
    // on in the parameters. Otherwise the strip is left as it stands, neither shown nor hidden.
    if (Forma_Emissao.codigo != 1 || Q_Parametros->IsEmpty() ||
        inteiro(*Q_Parametros, "ATIVA_CONTROLE_EPEC") != 1)
        return;
    const auto mostra = [this](int pendentes) {
        lblTextoDocumentosPendentes->setText(
            QStringLiteral("Documentos em Contingência não Autorizados: %1 (Transmitir)").arg(pendentes));
        pnlAlerta->setVisible(pendentes > 0);
        pnlAlerta->setEnabled(pendentes > 0);
    };
    try {
        mostra(ContaDocumentosEPEC(empresaAtual()));
    } catch (...) {
        // If the count fails the strip is hidden, so an old number does not stay on screen, and
        // the error still goes to the caller.
        mostra(0);
        throw;
    }
}

bool TF_eDoc::HabilitarControleContingenciaEPEC(bool Habilitar) {
    if (!Q_Parametros->Active())
        abreParametros();
    // Without a parameter row both settings are read as 0.
    const bool linha = !Q_Parametros->IsEmpty();
    const ArmeEPEC arme =
        ArmaControleEPEC(linha ? inteiro(*Q_Parametros, "ATIVA_CONTROLE_EPEC") : 0,
                         linha ? inteiro(*Q_Parametros, "CONTROLE_EPEC_INTERVALO") : 0, Habilitar);
    // The control cannot run without an interval: the timer is stopped, the user is told, and
    // false is returned. Switching the watch off is not a failure and returns true.
    if (arme.semIntervalo) {
        TimerStandBy->stop();
        ui::MessageDlg(kSemIntervaloEPEC, ui::mtWarning, ui::mbOK);
        return false;
    }
    // Set before start so that the first wait already uses the new interval. A value of 0 leaves
    // the timer's earlier interval alone.
    if (arme.intervaloMs > 0)
        TimerStandBy->setInterval(arme.intervaloMs);
    if (arme.ligado)
        TimerStandBy->start();
    else
        TimerStandBy->stop();
    return true;
}

void TF_eDoc::TimerStandByTimer() {
    // The mode in view, not the manager's: a tick asks the manager nothing.
    TrataIndicadoresContingencia(retornaFormaEmissaoNFe());
}

void TF_eDoc::TimerAtualizaStatusTimer() {
    // The button comes back after one wait. A QTimer repeats by default, so it is stopped here to
    // make this a single release.
    btnAtualizaStatus->setEnabled(true);
    TimerAtualizaStatus->stop();
}

void TF_eDoc::btnContingenciaClick() {
    // Compared in capitals, so the case of the caption does not matter. The dialog opens only in
    // normal mode; in any other the user is warned and nothing is transmitted.
    if (retornaFormaEmissaoNFe().descricao.toUpper() != u"NORMAL") {
        ui::MessageDlg(
            QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. "
                           "Por Favor Verifique"),
            ui::mtWarning, ui::mbOK);
        return;
    }
    TF_eDocContingenciaEPEC dialogo(*this);
    ui::ShowModal(&dialogo);
}

} // namespace edocs

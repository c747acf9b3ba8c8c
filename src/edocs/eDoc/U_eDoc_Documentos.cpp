// The "Documentos" button: after a load has been invoiced, the papers that go with the goods (the
// duplicates of portfolio invoices, the slips of the others, the credit voucher, the missing
// delivery receipts and the pallet voucher); on the CT-e, trip and MDF-e pages the trip-document
// dialog. The rules are headless (edocs/faturamento, edocs/expedicao); this source runs them on
// the console's selection.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "banking/boleto/DuplicataPadrao.h"
#include "banking/boleto/U_EdocImpressaoBoleto.h"
#include "edocs/expedicao/BoletosNotas.h"
#include "edocs/faturamento/DocumentosFaturamento.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_SQL.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"
#include "printing/modelos/U_eDocImpressaoDocumentos.h"

#include <QToolButton>

#include <memory>

namespace edocs {

using namespace interno;
namespace fat = faturamento;

namespace {

// The IN-list of the CT-e the trip-document dialog lists.
constexpr int kChaveCTeDocumentos = 16;

// The slip roads of the documents action: the slip form's preview run and the homologation
// warning (the registration road is the hand-over's own entry).
class ViasDocumentos : public expedicao::ViasBoleto {
public:
    // Without a form EmitirBoletos returns false. btnDocumentosClick builds it that way because it
    // only asks for the remittance type; documentosNotas passes a form because it prints.
    explicit ViasDocumentos(boleto::TF_eDocImpressaoBoleto* formulario = nullptr)
        : m_formulario(formulario) {}

    // The operation and the company passed in are ignored: even OperacaoBoleto::Enviar, which
    // documentosNotas asks for, runs as a preview. The company reaches the form through its
    // Empresa field instead.
    bool EmitirBoletos(expedicao::OperacaoBoleto, core::Chave) override {
        return m_formulario &&
               m_formulario->GerenciarGeracaoBoleto(boleto::TOperacaoBoleto::opVisualizar, true, false);
    }
    void RegistrarBoletos() override {}
    void AvisaSemHomologacao(core::Chave conta, core::Chave especie) override {
        AvisaContaSemHomologacao(conta, especie);
    }

private:
    // Not owned: documentosNotas keeps the form in a unique_ptr and destroys it itself.
    boleto::TF_eDocImpressaoBoleto* m_formulario;
};

// The console's own reports the trip-document dialog prints.
class DocumentosViagemConsole : public printing::modelos::ConsoleDocumentosViagem {
public:
    explicit DocumentosViagemConsole(TF_eDoc& console)
        : m_console(console) {}
    void imprimeCartaFrete(bool imprime) override { m_console.imprimeCartaFrete(imprime); }
    void previewAbastecimentoViagem(bool imprime) override { m_console.previewAbastecimentoViagem(imprime); }

private:
    TF_eDoc& m_console;
};

// Keys 7, 8 and 9 are emptied however the documents of the invoices end.
class ChavesDocumentos {
public:
    ChavesDocumentos() = default;
    ~ChavesDocumentos() {
        ui::Run([] {
            for (int chave : {fat::kChaveNotasDocumentos, fat::kChaveDuplicatas, fat::kChaveBoletos})
                xelpa::LimpaClausulaIn(chave);
        });
    }
    // A copy's destructor would empty the keys while the first object's queries still need them.
    ChavesDocumentos(const ChavesDocumentos&) = delete;
    ChavesDocumentos& operator=(const ChavesDocumentos&) = delete;
};

core::Chave idDaNota(const db::DataSet& d) {
    return d.FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsChave();
}

} // namespace

void TF_eDoc::ligaDocumentos() {
    // Attached to the query's event, so the formats and the selected load's number are set again
    // at each opening of the list, whoever opens it.
    Q_Romaneio->AfterOpen += [this](db::DataSet& lista) {
        Q_RomaneioAfterOpen(lista);
    };
    for (QToolButton* botao : {btnDocumentos, btnDocumentosImpressao})
        ui::Connect(botao, &QToolButton::clicked, this, [this] { btnDocumentosClick(); });
    ui::Connect(btnDesfazer, &QToolButton::clicked, this, [this] { btnDesfazerClick(); });
}

// The remittance type decides the road: "PM" and "PA" go to the slip hand-over, "SM" to the
// printing below, and any other type ends the action without a message.
void TF_eDoc::btnDocumentosClick() {
    const bool viagem = paginaCTeAtiva() || abaMDFeAtiva();
    // The trip pages have no invoice selection, so the pointer stays null and the type is asked
    // with an empty list of notes. Code that uses the pointer must come after the viagem branch
    // has returned.
    db::Query* selecao = viagem ? nullptr : selecionarNFe();
    std::vector<expedicao::NotaBoleto> notas;
    if (selecao)
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            notas.push_back({idDaNota(*selecao), texto(*selecao, "SITUACAO")});
    ViasDocumentos vias;
    const QString tipo = expedicao::BoletosNotas(vias, LogExpedicao(*this)).TipoRemessa(notas);
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA")) {
        // The registration road of the slip hand-over, and nothing else.
        verificarGeracaoBoletos(*selecao);
        return;
    }
    if (tipo != QLatin1String("SM"))
        return;

    const bool paisVariante = xelpa::BuscaConfig(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
    // Captured by value, because the guard below keeps its own copy and calls it when the method
    // ends. The same choice of controls is thus made for disabling and for enabling.
    const auto controles = [this, paisVariante](bool habilitar) {
        if (paisVariante)
            habilitaControlesImpressao(habilitar, false);
        else
            habilitaBotoes(habilitar, false);
    };
    controles(false);
    // Enables the controls again on each way out from here: the trip branch's return, the normal
    // end or an exception from the printing.
    struct Reabilita {
        std::function<void(bool)> controles;
        ~Reabilita() {
            ui::Run([this] { controles(true); });
        }
    } reabilita{controles};

    if (viagem) {
        documentosViagem();
        return;
    }
    // False means the duplicate layout was refused; the missing receipts and the pallet voucher
    // are then left out too.
    if (documentosNotas(*selecao))
        documentosDepoisDasNotas();
}

void TF_eDoc::documentosViagem() {
    // Emptied first, so that the CT-es of an earlier click do not show up in this dialog.
    xelpa::LimpaClausulaIn(kChaveCTeDocumentos);
    try {
        db::Query& ctes = *selecionarCTe();
        for (ctes.First(); !ctes.Eof(); ctes.Next())
            xelpa::InsereClausulaIn(kChaveCTeDocumentos,
                                    ctes.FieldByName(QStringLiteral("ID_CTE")).AsChave());
    } catch (const std::exception&) {
        // The dialog lists what could be read.
    }
    // Declared outside the block because the dialog works through it and must be gone first. The
    // block ends the dialog before the freight-letter entry notes are generated.
    DocumentosViagemConsole porta(*this);
    {
        printing::modelos::TF_eDocImpressaoDocumentos dialogo(porta, this);
        dialogo.setWindowTitle(QStringLiteral("Impressão de Documentos"));
        ui::ShowModal(&dialogo);
    }
    geraNotaEntradaCartaFrete();
}

// The order is fixed: the invoices fill the first key, the financial rows found through it are
// split into duplicates and slips, then duplicates, slips and voucher are printed. Returns false
// only when imprimeDuplicatas refuses the layout.
bool TF_eDoc::documentosNotas(db::DataSet& selecao) {
    // Declared first and so destroyed last: the form and the queries opened below are gone before
    // the keys they read are emptied.
    ChavesDocumentos chaves;
    xelpa::LimpaClausulaIn(fat::kChaveNotasDocumentos);
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        xelpa::InsereClausulaIn(fat::kChaveNotasDocumentos, idDaNota(selecao));
    const auto financeiros = fat::AbreDocumentosFinanceiros();

    // The duplicate query the customer print routines read.
    core::Chave empresa;
    // The duplicate query is chosen from the first financial row alone and serves the whole batch.
    // With no rows, sql_impressao_duplicata keeps its earlier value and the company stays unset.
    if (!financeiros->IsEmpty()) {
        financeiros->First();
        empresa = financeiros->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsChave();
        const QString ramo =
            xelpa::BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("RAMO_ATIVIDADE"),
                              QStringLiteral("CODIGO_EMPRESA"), QString(), empresa.valor())
                .toString();
        const auto consulta = fat::EscolheConsultaDuplicata(
            ramo, inteiro(*financeiros, "MARCHANT"), texto(*financeiros, "DISTRIBUIR"),
            fat::VerificaMarchant(
                financeiros->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsLargeInt()));
        sql_impressao_duplicata = fat::SqlDuplicata(consulta);
    }

    xelpa::LimpaClausulaIn(fat::kChaveDuplicatas);
    xelpa::LimpaClausulaIn(fat::kChaveBoletos);
    bool duplicatas = false;
    bool boletosPedidos = false;
    // Each row goes to exactly one of the two keys. Rows with DUPLICATA "S", "N", "S" put two
    // invoices under the duplicates and one under the slips, and both flags become true.
    for (financeiros->First(); !financeiros->Eof(); financeiros->Next()) {
        const core::Chave nota = financeiros->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).AsChave();
        const bool duplicata = texto(*financeiros, "DUPLICATA") == u"S";
        xelpa::InsereClausulaIn(duplicata ? fat::kChaveDuplicatas : fat::kChaveBoletos, nota);
        (duplicata ? duplicatas : boletosPedidos) = true;
    }

    auto formulario = std::make_unique<boleto::TF_eDocImpressaoBoleto>(this);
    formulario->setObjectName(QStringLiteral("F_eDocImpressaoBoleto"));
    formulario->Empresa = empresa;
    formulario->SetEnviaBoletoApenasSeNaoExistir(0);
    ViasDocumentos vias(formulario.get());
    expedicao::BoletosNotas boletos(vias, LogExpedicao(*this));
    // Holds the unique_ptr by reference, so it must be declared after it. On each way out the
    // form's queries are closed while the form still exists, and only then is the form destroyed.
    struct Libera {
        std::unique_ptr<boleto::TF_eDocImpressaoBoleto>& formulario;
        ~Libera() {
            ui::Run([this] {
                xelpa::FechaConsultasForm(formulario.get());
                formulario.reset();
            });
        }
    } libera{formulario};

    // A refused layout ends the method here, before slips and voucher. A duplicate routine that
    // merely fails does not: imprimeDuplicatas returns true for it.
    if (duplicatas && !imprimeDuplicatas())
        return false;

    verificaSelecaoAutorizada(*selecionarNFe());

    if (boletosPedidos) {
        // Settled titles replace the slips with a warning. Otherwise the accounts must pass
        // ValidarContasBoletos before the form is run.
        if (titulosReceberBaixados())
            ui::MessageDlg(
                QStringLiteral("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa "
                               "ser feito direto no programa de Títulos a Receber."),
                ui::mtWarning, ui::mbOK);
        else if (boletos.ValidarContasBoletos())
            vias.EmitirBoletos(expedicao::OperacaoBoleto::Enviar, empresa);
    }

    // Only the first selected invoice is looked up for the voucher, whatever the size of the
    // selection.
    if (Q_NFeSelecionada->Active() && !Q_NFeSelecionada->IsEmpty()) {
        Q_NFeSelecionada->First();
        const auto vouchers = fat::AbreVoucher(idDaNota(*Q_NFeSelecionada).valor());
        if (!vouchers->IsEmpty())
            relatorioEdoc(*fat::CriaVoucher(*vouchers), false);
    }
    return true;
}

bool TF_eDoc::imprimeDuplicatas() {
    // Trimmed and put in upper case before the comparison, so " padrao " and "PADRAO" name the
    // same layout.
    const QString layout =
        xelpa::BuscaConfig(QStringLiteral("IMPRIME_DUPLICATA")).toString().trimmed().toUpper();
    switch (fat::SaidaDoLayout(layout, fat::RotinasDuplicata())) {
    case fat::SaidaDuplicata::Padrao: {
        auto duplicatas = boleto::AbreDuplicatas();
        if (!duplicatas->IsEmpty())
            relatorioEdoc(*boleto::CriaDuplicataPadrao(*duplicatas), false);
        duplicatas->Close();
        return true;
    }
    case fat::SaidaDuplicata::Rotina:
        // The routine is tested before it is called because it may not be set. Unset or failed,
        // the user gets the error message and the caller still goes on to the slips.
        if (!rotinaDuplicata || !rotinaDuplicata(layout))
            ui::MessageDlg(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"),
                           ui::mtError, ui::mbOK);
        return true;
    case fat::SaidaDuplicata::Nenhuma:
        return true;
    // Leaves the switch for the warning below, the one way this method returns false.
    case fat::SaidaDuplicata::NaoHomologada:
        break;
    }
    ui::MessageDlg(
        QStringLiteral("Layout de Duplicata (") + layout +
            QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração do "
                           "sistema."),
        ui::mtWarning, ui::mbOK);
    return false;
}

void TF_eDoc::documentosDepoisDasNotas() {
    // The missing receipts and the pallet voucher are extras: their errors do not stop the action.
    try {
        const auto pendentes = fat::AbreCanhotosPendentes();
        if (!pendentes->IsEmpty())
            relatorioEdoc(*fat::CriaCanhotosPendentes(*pendentes), false);
    } catch (const std::exception&) {
        // Left out: the pallet voucher follows.
    }
    try {
        // This return skips nothing but the pallet voucher, the last step. Another step added
        // after this block would not run when no invoice is selected.
        if (!Q_NFeSelecionada->Active() || Q_NFeSelecionada->IsEmpty())
            return;
        Q_NFeSelecionada->First();
        const auto vale = fat::AbreValePallet(idDaNota(*Q_NFeSelecionada).valor());
        if (!vale->IsEmpty())
            relatorioEdoc(*fat::CriaValePallet(*vale), false);
    } catch (const std::exception&) {
        // Left out: the action is over.
    }
}

} // namespace edocs

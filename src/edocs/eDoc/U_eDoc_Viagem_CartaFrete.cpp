// The freight letter of the trip page's CT-e: the first print with its print records, the reprint
// with the second-copy permission ("Sem Valor" copies record nothing), the notices with and
// without a CIOT registration, the carrier's header rule, and the inbound invoices generated from
// the letters after the documents dialog.
#include "edocs/eDoc/U_eDoc.h"
#include "edocs/eDoc/U_eDoc_Interno.h"

#include "edocs/cte/CartaFrete.h"
#include "framework/U_Preview.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPrinter>

namespace edocs {

using interno::conexao;

namespace {

// One of the letter's three sections: the issuer's header, the notice and the "Sem Valor" mark.
void secao(report::Band& banda, int n, qreal topo) {
    // The section number becomes the name suffix, as in ppMemo2, and montaCartaFrete finds the
    // items by these names.
    const QString i = QString::number(n);
    // The logos are numbered one behind the other items: sections 1, 2 and 3 get ppLogoEmpresa,
    // ppLogoEmpresa1 and ppLogoEmpresa2.
    auto& logo = banda.Add<report::Image>(n == 1 ? QStringLiteral("ppLogoEmpresa")
                                                 : QStringLiteral("ppLogoEmpresa") + QString::number(n - 1));
    logo.SetBounds(5, topo, 30, 15);
    // Both helpers take y relative to the section's top, so one layout serves all three sections.
    const auto texto = [&](const QString& nome, qreal x, qreal y, qreal w,
                           const QString& legenda) -> report::Label& {
        auto& l = banda.Add<report::Label>(nome + i);
        l.SetBounds(x, topo + y, w, 5);
        l.Caption = legenda;
        return l;
    };
    const auto campo = [&](const QString& nome, const char* field, qreal x, qreal y, qreal w,
                           const QString& formato = {}) {
        auto& d = banda.Add<report::DBText>(nome + i);
        d.SetBounds(x, topo + y, w, 5);
        d.DataField = QString::fromLatin1(field);
        d.DisplayFormat = formato;
    };
    campo(QStringLiteral("ppEmitenteNome"), "EMITENTE_NOME", 40, 0, 110);
    texto(QStringLiteral("ppLblCnpj"), 40, 6, 15, QStringLiteral("CNPJ"));
    campo(QStringLiteral("ppEmitenteCnpj"), "EMITENTE_CNPJ", 56, 6, 50);
    texto(QStringLiteral("ppLblAdiantamento"), 5, 18, 60, QStringLiteral("ADIANTAMENTO DE FRETE"));
    texto(QStringLiteral("ppLblMotorista"), 120, 18, 60, QStringLiteral("MOTORISTA"));
    texto(QStringLiteral("ppLblNumero"), 150, 0, 15, QStringLiteral("Nº"));
    campo(QStringLiteral("ppNumeroCarta"), "NUMERO_CARTA_FRETE", 160, 0, 35);
    texto(QStringLiteral("ppLblSaldo"), 5, 26, 40, QStringLiteral("Saldo a receber"));
    campo(QStringLiteral("ppSaldo"), "SALDO_RECEBER", 45, 26, 40, QStringLiteral("#,0.00"));
    texto(QStringLiteral("ppLblTomador"), 5, 32, 20, QStringLiteral("Tomador"));
    campo(QStringLiteral("ppTomador"), "TOMADOR_RAZAO_SOCIAL", 25, 32, 120);
    // Left without text here; montaCartaFrete fills it with the notice that fits the letter's
    // CIOT.
    auto& memo = banda.Add<report::Memo>(QStringLiteral("ppMemo") + i);
    memo.SetBounds(5, topo + 40, 185, 18);
    auto& semValor = banda.Add<report::Label>(QStringLiteral("pplblSemValor") + i);
    semValor.SetBounds(50, topo + 60, 100, 20);
    semValor.Caption = QStringLiteral("Sem Valor");
    semValor.Font.setPointSize(36);
    // Off by default; montaCartaFrete switches the mark on in all sections when m_cartaSemValor is
    // set.
    semValor.Enabled = false;
}

} // namespace

namespace {

// The cast is unchecked, so T must be the type the item was added with. An unknown name gives
// null, and montaCartaFrete dereferences the result directly, so a renamed item must be renamed
// there too.
template <class T> T* item(const report::Report& r, const QString& nome) {
    return static_cast<T*>(TF_eDoc::itemCartaFrete(r, nome));
}

} // namespace

// Returns the first item with that exact name, searching band by band. The report keeps ownership,
// so the pointer must not outlive it.
report::Printable* TF_eDoc::itemCartaFrete(const report::Report& relatorio, const QString& nome) {
    for (const auto& banda : relatorio.Bands())
        for (const auto& p : banda->Printables())
            if (p->Name == nome)
                return p.get();
    return nullptr;
}

// The report keeps a pointer to cartas, which must therefore outlive it. The caller also chooses
// the current row, because the notices and the header rule are read from it.
std::unique_ptr<report::Report> TF_eDoc::montaCartaFrete(db::DataSet& cartas) {
    auto r = std::make_unique<report::Report>();
    r->DataSet = &cartas;
    report::Band& detalhe = r->AddBand(report::BandKind::Detail, 277);
    auto& contrato = detalhe.Add<report::Label>(QStringLiteral("pplblcontrato"));
    contrato.SetBounds(60, 12, 80, 6);
    contrato.Caption = QStringLiteral("CARTA FRETE");
    auto& label278 = detalhe.Add<report::Label>(QStringLiteral("ppLabel278"));
    label278.SetBounds(60, 18, 80, 5);
    label278.Caption = QStringLiteral("RODOVIARIO DE BENS");
    // The tops come out at 25, 117 and 209, the first just below the title labels, which end at
    // 23.
    for (int n = 1; n <= 3; ++n)
        secao(detalhe, n, (n - 1) * 92.0 + 25);
    for (int n = 1; n <= 3; ++n)
        item<report::Label>(*r, QStringLiteral("pplblSemValor") + QString::number(n))->Enabled =
            m_cartaSemValor;
    // The notices and the header, decided once per run from the letter current when it starts.
    const QString ciot = cartas.FieldByName(QStringLiteral("REGISTRO_CIOT")).AsString();
    const core::Chave emitente = cartas.FieldByName(QStringLiteral("EMITENTE_ID_ENTIDADE")).AsChave();
    const cte::AvisosCartaFrete avisos = cte::avisosCartaFrete(ciot);
    item<report::Memo>(*r, QStringLiteral("ppMemo1"))->Lines = avisos.memo1;
    item<report::Memo>(*r, QStringLiteral("ppMemo2"))->Lines = avisos.memo2;
    item<report::Memo>(*r, QStringLiteral("ppMemo3"))->Lines = avisos.memo3;
    // These replace the two captions given above, so the final titles also depend on the CIOT.
    contrato.Caption = avisos.contrato;
    label278.Caption = avisos.label278;
    // The issuer's setting is looked up first and then combined with the CIOT to decide what stays
    // visible.
    const cte::CabecalhoCartaFrete cabecalho =
        cte::cabecalhoCartaFrete(cte::retiraCabecalhoCartaFrete(conexao(), emitente), ciot);
    // Without a change, the header items and the title keep the visibility they were created with.
    if (cabecalho.alterado) {
        for (const auto& p : detalhe.Printables()) {
            const QString& nome = p->Name;
            // Prefixes catch the numbered copies in all three sections, such as ppEmitenteCnpj3,
            // while ppLabel278 exists once and is compared whole. A new header item needs one of
            // these prefixes to be hidden along with the rest.
            if (nome.startsWith(u"ppLogoEmpresa") || nome.startsWith(u"ppEmitente") ||
                nome.startsWith(u"ppLblCnpj") || nome.startsWith(u"ppLblAdiantamento") ||
                nome.startsWith(u"ppLblMotorista") || nome == u"ppLabel278")
                p->Enabled = cabecalho.cabecalhoVisivel;
        }
        // The title follows its own flag, so it can stay visible while the header is hidden, or
        // the reverse.
        contrato.Enabled = cabecalho.tituloVisivel;
    }
    return r;
}

void TF_eDoc::saiCartaFrete(db::DataSet& cartas, bool p_imprimir) {
    // Makes the last letter the current one, so in a run of three letters the third one's CIOT and
    // issuer decide the notices and header for all three.
    cartas.Last();
    std::unique_ptr<report::Report> relatorio = montaCartaFrete(cartas);
    // When set, this callback receives the report in place of the printer or preview. The report
    // is destroyed on return, so the callback must not keep a reference to it.
    if (saidaCartaFrete) {
        saidaCartaFrete(*relatorio, p_imprimir);
        return;
    }
    if (p_imprimir) {
        QPrinter impressora(QPrinter::HighResolution);
        report::Print(*relatorio, impressora);
    } else {
        xelpa::TF_Preview preview(this);
        preview.Execute(*relatorio);
    }
}

void TF_eDoc::imprimeCartaFrete(bool p_imprimir) {
    // Q_CartaFrete and Q_CartaFreteImpressa each select through one of these keys, so entries left
    // from an earlier run would bring its letters back.
    xelpa::LimpaClausulaIn(cte::kChaveCartaImpressa);
    xelpa::LimpaClausulaIn(cte::kChaveCartaNova);
    habilitaBotoes(false, false);
    // The destructor gives the buttons back on every way out, including the early return and
    // exceptions.
    struct Religa {
        TF_eDoc* f;
        ~Religa() { f->habilitaBotoes(true, false); }
    } religa{this};
    db::Query& selecao = *selecionarCTe();
    if (selecao.IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), ui::mtWarning,
                       ui::mbOK);
        return;
    }
    // The rows are copied into plain values, so the split into new and already printed letters
    // needs no dataset cursor.
    QList<cte::CTeCartaFrete> ctes;
    for (selecao.First(); !selecao.Eof(); selecao.Next())
        ctes.append({selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave(),
                     selecao.FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsString(),
                     selecao.FieldByName(QStringLiteral("SITUACAO")).AsString(),
                     selecao.FieldByName(QStringLiteral("FORMA_EMISSAO")).AsInteger(),
                     selecao.FieldByName(QStringLiteral("IMPRESSA")).AsInteger() == 1});
    const cte::SeparacaoCartaFrete separacao = cte::separarCartasFrete(ctes);
    // The warnings do not end the run; the letters that were accepted still go out.
    for (const QString& aviso : separacao.avisos)
        ui::MessageDlg(aviso, ui::mtWarning, ui::mbOK);
    for (core::Chave id : separacao.reimpressas)
        xelpa::InsereClausulaIn(cte::kChaveCartaImpressa, id);
    for (core::Chave id : separacao.novas)
        xelpa::InsereClausulaIn(cte::kChaveCartaNova, id);
    // Reopened only after the keys are filled, since the rows are fetched on opening. Both stay
    // open afterwards, and geraNotaEntradaCartaFrete reads them.
    for (db::Query* q : {Q_CartaFreteImpressa, Q_CartaFrete}) {
        q->Close();
        q->Open();
    }
    if (!Q_CartaFrete->IsEmpty()) {
        // The print records are written before the output and for a preview as well; p_imprimir
        // only chooses where the report goes.
        for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
            registrarImpressaoCartaFrete(
                Q_CartaFrete->FieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).AsChave());
        saiCartaFrete(*Q_CartaFrete, p_imprimir);
    }
    // One run can produce two reports: with three new letters and two printed ones, the three go
    // out first and the two follow through the reprint rules.
    if (!Q_CartaFreteImpressa->IsEmpty())
        reimprimirCartaFrete(p_imprimir);
}

void TF_eDoc::registrarImpressaoCartaFrete(core::Chave sequencial_carta_frete) {
    cte::registrarImpressaoCartaFrete(conexao(), sequencial_carta_frete);
}

bool TF_eDoc::perguntaReimpressaoCartaFrete(const QString& numeros, bool& rascunho) {
    // A callback, when set, answers instead of the message box and must fill rascunho itself.
    if (respostaReimpressaoCartaFrete)
        return respostaReimpressaoCartaFrete(numeros, rascunho);
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Reimpressão de Carta frete"),
                      QStringLiteral("Carta Frete  Nº [") + numeros +
                          QStringLiteral("] já impressa.\nDeseja reimprimir?"),
                      QMessageBox::Yes | QMessageBox::No, this);
    auto* caixaRascunho = new QCheckBox(QStringLiteral("Modo Rascunho."), &caixa);
    // Draft is preselected, so an unmarked reprint takes a deliberate click. The value that came
    // in through rascunho is not read.
    caixaRascunho->setChecked(true);
    caixa.setCheckBox(caixaRascunho);
    const bool sim = caixa.exec() == QMessageBox::Yes;
    // Written for a No as well, but the caller uses it only after a Yes.
    rascunho = caixaRascunho->isChecked();
    return sim;
}

void TF_eDoc::reimprimirCartaFrete(bool p_imprimir) {
    db::Query& cartas = *Q_CartaFreteImpressa;
    // Without the second-copy permission there is no question: the letters go out marked, and no
    // print is recorded.
    if (!cte::permiteSegundaViaCartaFrete(conexao())) {
        m_cartaSemValor = true;
        imprimirCartaFreteReimpressa(p_imprimir);
        return;
    }
    QStringList numeros;
    // Converting to a number drops leading zeros for the message, so 000123 is shown as 123.
    for (cartas.First(); !cartas.Eof(); cartas.Next())
        numeros << QString::number(
            cartas.FieldByName(QStringLiteral("NUMERO_CARTA_FRETE")).AsString().toLongLong());
    bool rascunho = true;
    // Declining leaves before the mark is changed or a print is recorded.
    if (!perguntaReimpressaoCartaFrete(numeros.join(QStringLiteral(", ")), rascunho))
        return;
    m_cartaSemValor = rascunho;
    // Only an unmarked reprint counts as a print. One answer covers all the letters, so either
    // each of them is recorded or none is.
    if (!rascunho)
        for (cartas.First(); !cartas.Eof(); cartas.Next())
            registrarImpressaoCartaFrete(
                cartas.FieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).AsChave());
    imprimirCartaFreteReimpressa(p_imprimir);
}

// m_cartaSemValor must be set before this call, because the report reads it while being built.
void TF_eDoc::imprimirCartaFreteReimpressa(bool p_imprimir) {
    saiCartaFrete(*Q_CartaFreteImpressa, p_imprimir);
    // A later first print on this console prints without the mark.
    m_cartaSemValor = false;
}

// Works on the rows left open by the last imprimeCartaFrete, so that must run first; a query not
// yet opened simply adds nothing.
void TF_eDoc::geraNotaEntradaCartaFrete() {
    QList<core::Chave> novas;
    if (Q_CartaFrete->Active())
        for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
            novas << Q_CartaFrete->FieldByName(QStringLiteral("ID_CTE")).AsChave();
    // A reprinted letter is passed with its own key beside the CT-e, whereas the new ones are
    // passed by CT-e alone.
    QList<QPair<core::Chave, core::Chave>> reimpressas;
    if (Q_CartaFreteImpressa->Active())
        for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
            reimpressas.append(
                {Q_CartaFreteImpressa->FieldByName(QStringLiteral("ID_CTE")).AsChave(),
                 Q_CartaFreteImpressa->FieldByName(QStringLiteral("SEQUENCIAL_CARTA_FRETE")).AsChave()});
    cte::geraNotaEntradaCartaFrete(conexao(), novas, reimpressas);
}

void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir) {
    try {
        // Shares the key used for reprinted letters. That does not disturb a later letter run,
        // because imprimeCartaFrete clears and refills the key before reopening its queries.
        xelpa::LimpaClausulaIn(cte::kChaveCartaImpressa);
        db::Query& selecao = *selecionarCTe();
        for (selecao.First(); !selecao.Eof(); selecao.Next())
            xelpa::InsereClausulaIn(cte::kChaveCartaImpressa,
                                    selecao.FieldByName(QStringLiteral("ID_CTE")).AsChave());
    } catch (const core::Exception&) {
        // The report reads whatever made it into the key.
    }
    // Closing first forces a fresh read, since rows fetched earlier would not reflect the key's
    // new contents.
    Q_CTE_Viagem_Abastecimento->Close();
    Q_CTE_Viagem_Abastecimento->Open();
    if (Q_CTE_Viagem_Abastecimento->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), ui::mtWarning, ui::mbOK);
        return;
    }
    report::Report r;
    r.DataSet = Q_CTE_Viagem_Abastecimento;
    report::Band& detalhe = r.AddBand(report::BandKind::Detail, 95);
    auto& titulo = detalhe.Add<report::Label>(QStringLiteral("ppTitulo"));
    titulo.SetBounds(60, 2, 90, 7);
    titulo.Caption = QStringLiteral("ORDEM DE ABASTECIMENTO");
    titulo.Font.setBold(true);
    detalhe.Add<report::Image>(QStringLiteral("ppImage1")).SetBounds(5, 2, 30, 15);
    int linha = 0;
    // Each name serves both as the column and, after pp, as the item's name.
    for (const char* campo : {"CODIGO_ORDEM_ABASTECIMENTO", "EMITENTE_NOME", "EMITENTE_CNPJ", "POSTO",
                              "POSTO_UF", "QUANTIDADE", "GERENTE", "DATA"}) {
        auto& d = detalhe.Add<report::DBText>(QStringLiteral("pp") + QString::fromLatin1(campo));
        // The increment moves each field 7 further down, so the eight fields sit from 12 to 61.
        d.SetBounds(40, 12 + 7 * linha++, 150, 5);
        d.DataField = QString::fromLatin1(campo);
    }
    auto& divisoria = detalhe.Add<report::Shape>(QStringLiteral("ppLinhaDivisoria"));
    divisoria.SetBounds(0, 92, 197, 2);
    // The dividing line in the bands of the first, third, fifth ... order.
    detalhe.BeforePrint += [this, &divisoria](report::Band&, bool&) {
        divisoria.Enabled =
            Q_CTE_Viagem_Abastecimento->FieldByName(QStringLiteral("PAG_PAR_IMPAR")).AsInteger() == 1;
    };
    // The same callback as for the freight letter, so it must accept either report.
    if (saidaCartaFrete) {
        saidaCartaFrete(r, p_imprimir);
        return;
    }
    if (p_imprimir) {
        QPrinter impressora(QPrinter::HighResolution);
        report::Print(r, impressora);
        return;
    }
    // Only the preview disables the buttons; the callback and the direct print return before this
    // point.
    habilitaBotoes(false, false);
    // Declared before the preview, so it is destroyed after it and the buttons return only once
    // the preview is gone.
    struct Religa {
        TF_eDoc* f;
        ~Religa() { f->habilitaBotoes(true, false); }
    } religa{this};
    xelpa::TF_Preview preview(this);
    preview.Execute(r);
}

// Creates the three queries without opening them, and must run before any of the printing methods
// uses them.
void TF_eDoc::criaViagemCartaFrete() {
    Q_CTE_Viagem_Abastecimento = new db::Query(this);
    Q_CTE_Viagem_Abastecimento->setObjectName(QStringLiteral("Q_CTE_Viagem_Abastecimento"));
    Q_CTE_Viagem_Abastecimento->SQL().SetText(cte::SqlViagemAbastecimento());
    // The tuples hold the addresses of the members, so the assignment in the loop sets the form's
    // own pointers. Each query's SQL is built for one key, which must be the one imprimeCartaFrete
    // fills for it.
    for (auto [lista, nome, chave] :
         {std::tuple{&Q_CartaFrete, "Q_CartaFrete", cte::kChaveCartaNova},
          std::tuple{&Q_CartaFreteImpressa, "Q_CartaFreteImpressa", cte::kChaveCartaImpressa}}) {
        *lista = new db::Query(this);
        (*lista)->setObjectName(QString::fromLatin1(nome));
        (*lista)->SQL().SetText(cte::SqlCartaFrete(chave));
    }
}

} // namespace edocs

// The launch-form selectors of the Itaú, Santander and Bradesco CNAB 240 pages.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscolhaForma.h"

#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"
#include "banking/Titulo_Pagar_Detalhe_Modalidade/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>

namespace banking {

namespace {

void escreve(TF_Titulo_Pagar_Detalhe_Modalidade& f, const char* coluna, const QVariant& valor) {
    // Outside an edit the write is skipped silently, so the helpers built on this one need no test
    // of their own.
    if (f.emEdicao())
        f.campo(coluna).SetValue(valor);
}

void anula(TF_Titulo_Pagar_Detalhe_Modalidade& f, std::initializer_list<const char*> colunas) {
    for (const char* c : colunas)
        escreve(f, c, QVariant());
}

void anulaAgenciaConta(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    anula(f, {"CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR",
              "DIGITO_CONTA_FORNECEDOR"});
}

bool vazio(const db::Field& c) {
    // Null and empty text count alike; a text of blanks counts as filled.
    return c.IsNull() || c.AsString().isEmpty();
}

QVariant doFornecedor(const db::DataSet& titulo, const char* coluna) {
    // The supplier's key is just a proposal: a failed lookup gives null and the user types the
    // key, instead of the launch form's choice failing.
    try {
        return xelpa::BuscaCampo(QStringLiteral("XELPA_MAT.FORNECEDOR"), QLatin1String(coluna),
                                 QStringLiteral("CODIGO_FORNECEDOR"), {},
                                 titulo.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
    } catch (const core::Exception&) {
        return {};
    }
}

// The PIX launch forms pay by key ("45") or by QR code ("47"), never to an account: the account goes,
// and the other form's data with it; a transfer takes the supplier's key where the row has none.
void formaPix(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo, const QString& codigo,
              ui::PageControl* paginas, QWidget* paginaPix) {
    const bool transferencia = codigo == QLatin1String("45");
    if (transferencia) {
        // Key and key type are filled independently and only where empty, so a key already in the
        // row survives choosing the form again.
        for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
            if (vazio(f.campo(c)))
                escreve(f, c, doFornecedor(titulo, c));
    }
    paginas->SetActivePage(paginaPix);
    // Runs after the supplier's key was fetched. A transfer then drops the QR code and keeps the
    // key; a QR code payment drops the key and its type.
    anula(f, {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO"});
    anulaAgenciaConta(f);
    if (transferencia)
        anula(f, {"PIX_QRCODE"});
    else
        anula(f, {"TIPO_CHAVE", "CHAVE_PIX"});
}

// The caption the combo stored and its code in the bank's table, written to the row.
QString escreveCodigo(TF_Titulo_Pagar_Detalhe_Modalidade& f, int banco, bool cnab240) {
    // The code is found from the caption in the row, so the combo must have stored its caption
    // before this runs.
    const QString codigo = CodigoDaForma(banco, cnab240, f.campo("DESCRICAO_MODALIDADE").AsString());
    // A caption without a code stores Null and returns an empty text, which matches none of the
    // launch forms the callers test for.
    escreve(f, "MODALIDADE_PAGAMENTO", codigo.isEmpty() ? QVariant() : QVariant(codigo));
    return codigo;
}

void anulaInssForaDoDarf(TF_Titulo_Pagar_Detalhe_Modalidade& f, const QString& codigo) {
    // Launch form "16" keeps its INSS payment code; any other one, an unknown one included, clears
    // both the code and its id.
    if (codigo != QLatin1String("16"))
        anula(f, {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"});
}

bool insercao(TF_Titulo_Pagar_Detalhe_Modalidade& f) {
    return f.modalidade().State() == db::DataSetState::Insert;
}

} // namespace

QVariant BancoPropostoDaConta(const QVariant& titulo, const QVariant& idModalidade) {
    // COALESCE takes the first bank that is not null. With none in the modality row or the
    // supplier, and accounts 5 (inactive), 7 and 9, the bank of account 7 is proposed.
    auto proposta = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT COALESCE((SELECT M.CODIGO_BANCO_FORNECEDOR FROM XELPA_FIN.TITULO_PAGAR_MODALIDADE M"
            " WHERE M.ID_TITULO_PAGAR_MODALIDADE = CAST(:TITULO_MODALIDADE AS numeric)), F.CODIGO_BANCO,"
            " (SELECT C.CODIGO_BANCO FROM XELPA_FIN.CONTA_CORRENTE_ENTIDADE C WHERE C.ID_ENTIDADE = "
            "F.ID_ENTIDADE"
            " AND C.ATIVA = 1 ORDER BY C.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1)) CODIGO_BANCO\n"
            "  FROM XELPA_FIN.TITULO_PAGAR T\n"
            "  JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
            " WHERE T.SEQUENCIAL_TITULO_PAGAR = CAST(:TITULO AS numeric)"),
        {{QStringLiteral("TITULO"), titulo.toString()},
         {QStringLiteral("TITULO_MODALIDADE"), idModalidade.toString()}});
    // No row means that the payable or its supplier was not found. A row whose three sources are
    // all null also gives null.
    return proposta->IsEmpty() ? QVariant() : proposta->FieldByName(QStringLiteral("CODIGO_BANCO")).Value();
}

void FormaItauChange(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo) {
    if (!f.emEdicao())
        return;
    // Defaults go to a new row only, so choosing another form on a stored row does not reset these
    // columns.
    if (insercao(f)) {
        escreve(f, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
        escreve(f, "TIPO_CONTRIBUINTE", 2);
        escreve(f, "FINALIDADE_DOC", QStringLiteral("20"));
    }
    const QString codigo = escreveCodigo(f, 341, false);
    // These two forms carry no supplier account, so agency, account and their digits are cleared;
    // the supplier's bank stays.
    if (codigo == QLatin1String("02") || codigo == QLatin1String("10"))
        anulaAgenciaConta(f);
    if (codigo == QLatin1String("45") || codigo == QLatin1String("47")) {
        formaPix(f, titulo, codigo, f.pgFormaLancItau, f.tbPIX);
        // The PIX service type starts as a payment to suppliers.
        escreve(f, "FINALIDADE_DOC", QStringLiteral("20"));
    }
    // Uses the code just written, so it must follow escreveCodigo.
    anulaInssForaDoDarf(f, codigo);
    f.pgFormaLancItau->SetTabVisible(f.TabCreditoCCItau, false);
    // The layout comes last, after the code and the columns have been written to the row.
    f.MostraCamposModalidade();
}

void FormaSantanderChange(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo) {
    if (!f.emEdicao())
        return;
    // No launch form of this page keeps the INSS code, so it is cleared without looking at the
    // choice.
    anula(f, {"CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"});
    // The position in the combo, from 0, or -1 without a choice. It is used beside the code
    // because two rules below go by position.
    const int item = f.dbFormaLancamentoSantander->currentIndex();
    // Any launch form but the first undoes the bank 33 the first one forces.
    if (f.bancoModalidade() == 33 && item > 0) {
        // The query reads the stored modality row, not the values being edited, so a bank 33
        // forced in this edit and not yet saved does not come back as the proposal.
        const QVariant banco = BancoPropostoDaConta(f.campo("SEQUENCIAL_TITULO_PAGAR").Value(),
                                                    f.campo("ID_TITULO_PAGAR_MODALIDADE").Value());
        // Without a proposal the row keeps the bank it has.
        if (!db::IsNull(banco)) {
            escreve(f, "CODIGO_BANCO_FORNECEDOR", banco);
            escreve(f, "BANCO_CREDITO",
                    xelpa::BuscaCampo(QStringLiteral("XELPA_FIN.BANCO"), QStringLiteral("NOME"),
                                      QStringLiteral("CODIGO_BANCO"), {}, banco));
        }
    }
    if (insercao(f))
        escreve(f, "FINALIDADE_DOC", QStringLiteral("20"));
    const QString codigo = escreveCodigo(f, 33, false);
    if (codigo == QLatin1String("01")) {
        escreve(f, "CODIGO_COMPENSACAO", QStringLiteral("000"));
        const db::Field& banco = f.campo("CODIGO_BANCO_FORNECEDOR");
        // The message informs and does not stop the choice: the bank is set to 33 after it. A row
        // already at 33 shows nothing.
        if (banco.IsNull() || banco.AsInteger() != 33) {
            ui::MessageBox(
                QStringLiteral("Atenção !\r\n\r\nÉ necessário que o fornecedor, possua uma conta no "
                               "Banco Santander para efetuar o pagamento!!"),
                QStringLiteral(".:: Somente Transferência Bancária ::."), ui::MB_ICONINFORMATION);
            escreve(f, "CODIGO_BANCO_FORNECEDOR", 33);
        }
    } else if (codigo == QLatin1String("03")) {
        escreve(f, "CODIGO_COMPENSACAO", QStringLiteral("700"));
    } else if (codigo == QLatin1String("10")) {
        anulaAgenciaConta(f);
    }
    // Only the first four launch forms carry the payable's electronic-payment observation.
    const db::Field* observacao = titulo.FindField(QStringLiteral("OBSERVACAO_PAGFOR"));
    // The payable's query may lack the column, hence the null test. The warning leaves the chosen
    // form in place.
    if (item >= 4 && observacao && !observacao->AsString().isEmpty())
        ui::MessageDlg(
            QStringLiteral("Atenção! O Título possui observação Pagamento Eletrônico e a Modalidade "
                           "selecionada não permite o envio.\r\nPor Favor verificar."),
            ui::mtWarning, ui::mbOK);
    f.MostraCamposModalidade();
}

void FormaBradescoCNAB240Change(TF_Titulo_Pagar_Detalhe_Modalidade& f, const db::DataSet& titulo) {
    if (!f.emEdicao())
        return;
    // The same defaults as on the Itaú page except the purpose, "01" here and "20" there.
    if (insercao(f)) {
        escreve(f, "TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
        escreve(f, "TIPO_CONTRIBUINTE", 2);
        escreve(f, "FINALIDADE_DOC", QStringLiteral("01"));
    }
    const QString codigo = escreveCodigo(f, 237, true);
    if (codigo == QLatin1String("02"))
        anulaAgenciaConta(f);
    // Unlike on the Itaú page, the purpose is left as it is for the PIX forms.
    if (codigo == QLatin1String("45") || codigo == QLatin1String("47"))
        formaPix(f, titulo, codigo, f.pgFormaLancBradesco, f.TabPix);
    anulaInssForaDoDarf(f, codigo);
    f.MostraCamposModalidade();
}

} // namespace banking

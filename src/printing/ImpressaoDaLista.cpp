/*
 * Carries out the print command for the register's current invoice: confirmation, then the
 * electronic text if the company uses it, then the configured paper layout if the settings call
 * for it. The layout's name comes from the configuration and is looked up in the export table
 * before it is run.
 */
#include "ImpressaoDaLista.h"

#include "ExportacoesImpressao.h"
#include "U_Nota_Entrada_Impressao.h"
#include "edocs/nfetxt/U_NFe.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ModalRunner.h"

namespace printing {

QString LayoutConfigurado() {
    return xelpa::BuscaConfig(QStringLiteral("imprime_nota_entrada")).toString().trimmed();
}

void ImprimeNotaDaLista(QWidget* lista, NotaEmImpressao& nota, pageprinter::TRDprint& impressora,
                        int utiliza_nfe, int tipo_ambiente) {
    db::Query& q = *nota.Q_Nota_Entrada;
    // Active is tested first, so IsEmpty is not asked of a closed query.
    if (!q.Active() || q.IsEmpty())
        return;
    {
        // The inner block destroys the dialog before anything is generated or printed.
        TF_Nota_Entrada_Impressao dialogo(nota, lista);
        if (ui::ShowModal(&dialogo) != ui::mrOk)
            return;
    }
    if (utiliza_nfe == 1) {
        if (q.FieldByName(QStringLiteral("IMPRIME_NOTA")).AsInteger() == 1) {
            // The invoice's NF-e text file, through the generator's window.
            edocs::TF_NFe F_NFe(lista);
            // The braces zero the whole array; only the first slot receives a key.
            edocs::TNronf nronf{};
            nronf[0] = q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger();
            F_NFe.gerarNFe(nronf, 1, QStringLiteral("ES"), -1, 1);
        } else
            ui::MessageDlg(QStringLiteral("Não foi possível gerar o arquivo NF-e!\nA opção Imprime notas do "
                                          "cadastro de Categoria de nota de entrada, codigo ") +
                               q.FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).AsString() +
                               QStringLiteral(", deve ser marcada."),
                           ui::mtWarning, ui::mbOK);
    }
    // With utiliza_nfe 1 and tipo_ambiente 1 the work ends here; with 1 and 2 the paper prints as
    // well, even after the category warning; with 0 the environment does not matter.
    if (utiliza_nfe != 0 && tipo_ambiente != 2)
        return;
    const QString layout = LayoutConfigurado();
    const ExportacaoImpressao* exportacao = layout.isEmpty() ? nullptr : BuscaExportacao(layout);
    // Guides are refused although they are in the table: their routines need the guide dialog as
    // owner, and this call would hand them the list.
    if (!exportacao || exportacao->tipo != TipoImpressao::NotaEntrada) {
        ui::MessageDlg(QStringLiteral("Não foi possível executar a impressão da nota!"), ui::mtError,
                       ui::mbOK);
        return;
    }
    // Looks the name up again. Exceptions from the run are not caught here and reach the caller.
    ExecutaExportacao(layout, lista, &impressora,
                      q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsChave());
}

} // namespace printing

/*
 * Prints two forms, a transit guide and a sanitary certificate, from the query and fields of the
 * dialog that calls them. Both share one run and differ only in the dialog method that prints the
 * closing block. The run leaves its position and totals in the dialog's own members, so they must
 * be set before that method is called at the end.
 */
#include "GuiaTransitoQuenby.h"

#include "U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "framework/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/pageprinter/ImpressoraPaginas.h"
#include "platform/text/Format.h"

namespace printing {

namespace {

// The product lines of the form.
constexpr int kPrimeiraLinha = 12;
constexpr int kLinhasPorFormulario = 10;

// qobject_cast gives null for a null owner as well as for an object of another class, so both
// raise.
TF_Rel_Nota_Avulsa_Certificado_Inspecao& dialogo(QObject* dono) {
    auto* d = qobject_cast<TF_Rel_Nota_Avulsa_Certificado_Inspecao*>(dono);
    if (!d)
        throw core::Exception(QStringLiteral(
            "A guia de trânsito e o certificado sanitário são impressos pela tela de parâmetros da guia."));
    return *d;
}

// The products, then the remarks and the plate, then the closing block; a form holds ten products.
void imprime(TF_Rel_Nota_Avulsa_Certificado_Inspecao& d, pageprinter::ImpressoraPaginas& p,
             void (TF_Rel_Nota_Avulsa_Certificado_Inspecao::*totais)()) {
    db::Query& q = *d.Q_Relatorio;
    // These members outlive the run: without the reset, a second print from the same dialog would
    // add to the totals of the first.
    d.Col = 0;
    d.Total_Quantidade = {};
    d.Total_Peso = {};
    d.ChecouDiversos = false;
    q.First();
    // Taken from the first row, before the loop moves the cursor.
    d.Consignatario_Ini = q.FieldByName(QStringLiteral("CONSIGNATARIO")).AsString();
    d.Destino_Ini = q.FieldByName(QStringLiteral("DESTINO")).AsString();
    d.LinIni = kPrimeiraLinha;
    d.Lin = kPrimeiraLinha;
    for (; !q.Eof(); q.Next()) {
        // Tested before a product prints, not after: the eleventh finds Lin at 22 and opens a new
        // form, while exactly ten products leave no empty form behind.
        if (d.Lin == kPrimeiraLinha + kLinhasPorFormulario) {
            p.Novapagina();
            d.Lin = kPrimeiraLinha;
        }
        d.VerificaDiversos();
        const core::Decimal quantidade = q.FieldByName(QStringLiteral("QUANTIDADE")).AsBCD();
        const core::Decimal peso = q.FieldByName(QStringLiteral("PESO")).AsBCD();
        p.ImpF(d.Lin, d.Col + 25, q.FieldByName(QStringLiteral("DESCRICAO")).AsString().left(50),
               pageprinter::comp17);
        p.ImpF(d.Lin, d.Col + 78, q.FieldByName(QStringLiteral("NATUREZA_VOLUME")).AsString().left(10),
               pageprinter::comp17);
        p.ImpF(d.Lin, d.Col + 90,
               xelpa::AlinhaDireita(text::FormatFloat(QStringLiteral(",0.00"), quantidade), 10),
               pageprinter::comp17);
        p.ImpF(d.Lin, d.Col + 103,
               xelpa::AlinhaDireita(text::FormatFloat(QStringLiteral(",0.000"), peso), 15),
               pageprinter::comp17);
        // The totals run over all the forms and are not reset at a page change.
        d.Total_Quantidade += quantidade;
        d.Total_Peso += peso;
        ++d.Lin;
    }
    // The loop left the cursor past the last row; the closing method starts with it on the first
    // one.
    q.First();
    const QString observacoes =
        TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(d.Memo1->toPlainText()).trimmed();
    if (!observacoes.isEmpty())
        p.ImpF(36, d.Col + 25, observacoes.left(110), pageprinter::comp17);
    if (!d.edPlaca->text().trimmed().isEmpty())
        p.ImpF(37, d.Col + 25, QStringLiteral("Placa: ") + d.edPlaca->text().trimmed(), pageprinter::comp17);
    (d.*totais)();
}

} // namespace

// The key is left unnamed because it is not used: the products come from the query the dialog
// holds.
void ImpressaoGuiaTransitoQuenby(QObject* dono, pageprinter::ImpressoraPaginas& impressora, core::Chave) {
    imprime(dialogo(dono), impressora,
            &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoQuenby);
}

void ImpressaoCertificadoSanitarioQuenby(QObject* dono, pageprinter::ImpressoraPaginas& impressora,
                                         core::Chave) {
    imprime(dialogo(dono), impressora,
            &TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario);
}

} // namespace printing

/*
 * Turns an export name into a printed layout. One table, built once, pairs each name with its
 * routine; the lookup scans that table and the run goes through the lookup, so adding a layout
 * here means adding a row. The run checks the name, then the printer object, then the routine, and
 * calls the layout when all three hold. It does not look at the kind of print, so a caller that
 * accepts one kind must test the entry's type itself.
 */
#include "ExportacoesImpressao.h"

#include "GuiaTransitoQuenby.h"
#include "ImprimeNotaEntradaCordaine.h"
#include "ImprimeNotaEntradaCordaineCalvenor.h"
#include "ImprimeNotaEntradaCordaineContinuo.h"
#include "ImprimeNotaEntradaCordaineMordale.h"
#include "ImprimeNotaEntradaCordaineSephory.h"
#include "ImprimeNotaEntradaCordaineTarnwold.h"
#include "ImprimeNotaEntradaLutebrin.h"
#include "ImprimeNotaEntradaOndraselKettimar.h"
#include "ImprimeNotaEntradaPemrose.h"
#include "ImprimeNotaEntradaPollenar.h"
#include "ImprimeNotaEntradaQuenby.h"
#include "ImprimeNotaEntradaTolvane.h"
#include "ImprimeNotaEntradaVastrel.h"
#include "ImprimeNotaEntradaWendrix.h"
#include "ImprimeNotaEntradaYselmor.h"
#include "ImprimeNotaEntradaZantorep.h"
#include "U_ImprimeNotaEntradaIsmerad.h"
#include "platform/core/Exception.h"

namespace printing {

// Built on the first call and kept until the program ends. The vector is const and never resized,
// so the reference and pointers to its entries stay valid for callers to hold; C++ makes the first
// initialisation thread-safe.
const std::vector<ExportacaoImpressao>& TabelaExportacoes() {
    // A row without a fourth value takes NotaEntrada from the struct's default; the two guide rows
    // at the end state GuiaCertificado. A guide row that left it out would pass the register's
    // type check and then be called with the list as its owner, which the guide routines refuse.
    static const std::vector<ExportacaoImpressao> tabela{
        {QStringLiteral("ex_ImpressaoNotaEntradaIsmerad"), QStringLiteral("ImprimeNotaEntradaIsmerad"),
         &ImprimeNotaEntradaIsmerad},
        {QStringLiteral("ex_imprime_nota_entrada_pollenar"), QStringLiteral("ImprimeNotaEntradaPollenar"),
         &ImprimeNotaEntradaPollenar},
        {QStringLiteral("ex_ImpressaoNotaEntradaOndraselKettimar"),
         QStringLiteral("ImprimeNotaEntradaOndraselKettimar"), &ImprimeNotaEntradaOndraselKettimar},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine_tarnwold"),
         QStringLiteral("ImprimeNotaEntradaCordaineTarnwold"), &ImprimeNotaEntradaCordaineTarnwold},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine_mordale"),
         QStringLiteral("ImprimeNotaEntradaCordaineMordale"), &ImprimeNotaEntradaCordaineMordale},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine"), QStringLiteral("ImprimeNotaEntradaCordaine"),
         &ImprimeNotaEntradaCordaine},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine_continuo"),
         QStringLiteral("ImprimeNotaEntradaCordaineContinuo"), &ImprimeNotaEntradaCordaineContinuo},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine_sephory"),
         QStringLiteral("ImprimeNotaEntradaCordaineSephory"), &ImprimeNotaEntradaCordaineSephory},
        {QStringLiteral("ex_imprime_nota_entrada_cordaine_calvenor"),
         QStringLiteral("ImprimeNotaEntradaCordaineCalvenor"), &ImprimeNotaEntradaCordaineCalvenor},
        {QStringLiteral("ex_imprime_nota_entrada_yselmor"), QStringLiteral("ImprimeNotaEntradaYselmor"),
         &ImprimeNotaEntradaYselmor},
        {QStringLiteral("ex_ImprimeNotaEntradaYselmorNovo"), QStringLiteral("ImprimeNotaEntradaYselmorNovo"),
         &ImprimeNotaEntradaYselmorNovo},
        {QStringLiteral("ex_imprime_nota_entrada_zantorep"), QStringLiteral("ImprimeNotaEntradaZantorep"),
         &ImprimeNotaEntradaZantorep},
        {QStringLiteral("ex_imprime_nota_entrada_lutebrin"), QStringLiteral("ImprimeNotaEntradaLutebrin"),
         &ImprimeNotaEntradaLutebrin},
        {QStringLiteral("ex_imprime_nota_entrada_wendrix"), QStringLiteral("ImprimeNotaEntradaWendrix"),
         &ImprimeNotaEntradaWendrix},
        {QStringLiteral("ex_ImprimeNotaEntradaPemrose"), QStringLiteral("ImprimeNotaEntradaPemrose"),
         &ImprimeNotaEntradaPemrose},
        {QStringLiteral("ex_imprime_nota_entrada_tolvane"), QStringLiteral("ImprimeNotaEntradaTolvane"),
         &ImprimeNotaEntradaTolvane},
        {QStringLiteral("ex_imprime_nota_entrada_quenby"), QStringLiteral("ImprimeNotaEntradaQuenby"),
         &ImprimeNotaEntradaQuenby},
        {QStringLiteral("ex_imprime_nota_entrada_vastrel"), QStringLiteral("ImprimeNotaEntradaVastrel"),
         &ImprimeNotaEntradaVastrel},
        {QStringLiteral("ex_impressao_guia_transito_quenby"), QStringLiteral("ImpressaoGuiaTransitoQuenby"),
         &ImpressaoGuiaTransitoQuenby, TipoImpressao::GuiaCertificado},
        {QStringLiteral("ex_impressao_certificado_sanitario_quenby"),
         QStringLiteral("ImpressaoCertificadoSanitarioQuenby"), &ImpressaoCertificadoSanitarioQuenby,
         TipoImpressao::GuiaCertificado},
    };
    return tabela;
}

// Scans in table order and returns the first match, so a second row with the same name would never
// be reached.
const ExportacaoImpressao* BuscaExportacao(const QString& nome) {
    for (const ExportacaoImpressao& e : TabelaExportacoes()) {
        // The match is exact, letter case included: "ex_imprime_nota_entrada_pemrose" finds
        // nothing, because that row is spelled "ex_ImprimeNotaEntradaPemrose".
        if (e.exportacao == nome)
            return &e;
    }
    // Null is an ordinary answer, not a failure: the caller chooses between raising and showing a
    // message.
    return nullptr;
}

void ExecutaExportacao(const QString& nome, QObject* dono, QObject* impressora, core::Chave sequencial) {
    const ExportacaoImpressao* e = BuscaExportacao(nome);
    // Tested first, so an unknown name is reported as such even when the printer object is wrong
    // too.
    if (!e)
        throw core::Exception(
            QStringLiteral("\"%1\" não é um layout de impressão de notas de entrada.").arg(nome));
    pageprinter::ImpressoraPaginas* p = pageprinter::ImpressoraPaginas::DoChamador(impressora);
    // The layouts take the printer by reference, so a null must stop here, before p is
    // dereferenced for the call.
    if (!p)
        throw core::Exception(
            QStringLiteral(
                "Não foi possível executar a impressão da nota: %1 não recebeu uma impressora de páginas.")
                .arg(nome));
    // Calling through a null function pointer is undefined behaviour, hence the test. Both texts
    // go into one arg call, which fills %1 with the routine's name and %2 with the export's name
    // in a single pass.
    if (!e->executa)
        throw core::Exception(
            QStringLiteral("O layout de impressão %1 (%2) ainda não está disponível neste módulo.")
                .arg(e->rotina, nome));
    // The owner goes through untested; a routine that needs a particular caller, as the guides do,
    // checks it itself.
    e->executa(dono, *p, sequencial);
}

} // namespace printing

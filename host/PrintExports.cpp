#include "PrintExports.h"

namespace host {

const QStringList& PrintExportNames() {
    static const QStringList names{
        QStringLiteral("ex_ImpressaoNotaEntradaIsmerad"),
        QStringLiteral("ex_imprime_nota_entrada_pollenar"),
        QStringLiteral("ex_ImpressaoNotaEntradaOndraselKettimar"),
        QStringLiteral("ex_imprime_nota_entrada_yselmor"),
        QStringLiteral("ex_ImprimeNotaEntradaYselmorNovo"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine_continuo"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine_tarnwold"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine_sephory"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine_mordale"),
        QStringLiteral("ex_imprime_nota_entrada_cordaine_calvenor"),
        QStringLiteral("ex_imprime_nota_entrada_zantorep"),
        QStringLiteral("ex_imprime_nota_entrada_lutebrin"),
        QStringLiteral("ex_imprime_nota_entrada_wendrix"),
        QStringLiteral("ex_ImprimeNotaEntradaPemrose"),
        QStringLiteral("ex_imprime_nota_entrada_tolvane"),
        QStringLiteral("ex_imprime_nota_entrada_quenby"),
        QStringLiteral("ex_imprime_nota_entrada_vastrel"),
    };
    return names;
}

bool IsPrintExport(const QString& name) {
    return PrintExportNames().contains(name);
}

} // namespace host

/*
 * Builds, without touching a row, the ordered list of column writes that follow from a bank, a
 * launch-form code and whether the row is new. EscritasForma puts down the common entries and
 * hands an Escritor to the function of the bank, which appends its own. A column may appear more
 * than once, so the list has to be applied in order for the last value to stand.
 */
#include "banking/Titulo_Pagar_Detalhe_Modalidade/EscritasFormas.h"

#include <initializer_list>

namespace banking {

namespace {

using Escritas = std::vector<std::pair<QString, QVariant>>;

// Collects the writes; insercao is fixed for the whole run and decides whether the entries of
// naInsercao are taken.
struct Escritor {
    Escritas w;
    bool insercao;
    // Without a value the column is cleared to Null.
    void operator()(const char* coluna, const QVariant& valor = QVariant()) {
        w.emplace_back(QLatin1String(coluna), valor);
    }
    void naInsercao(const char* coluna, const QVariant& valor) {
        if (insercao)
            (*this)(coluna, valor);
    }
    void semContribuinte() {
        (*this)("TIPO_CONTRIBUINTE");
        (*this)("ID_CONTRIBUINTE");
    }
    // The account columns get an empty text, where semContribuinte gives its columns a null value.
    void semConta() {
        (*this)("CONTA_CORRENTE_FORNECEDOR", QString());
        (*this)("DIGITO_CONTA_FORNECEDOR", QString());
    }
};

bool umDe(const QString& codigo, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

void real(Escritor& e, const QString& c, bool fgts) {
    // Code "10" is in this list and the next two: it gets bank 356, an empty account and no
    // contributor. The contributor type 2 set for a new row is thereby cleared again, as it stands
    // earlier in the list.
    if (umDe(c, {"01", "10"}))
        e("CODIGO_BANCO_FORNECEDOR", 356);
    if (umDe(c, {"02", "10"}))
        e.semConta();
    if (umDe(c, {"01", "02", "03", "10", "31", "41", "43"}))
        e.semContribuinte();
    if (c == QLatin1String("11")) {
        // For a new row without FGTS the purpose is listed as "20", "22" and "98", and the last
        // one counts; with FGTS it ends at "22".
        e.naInsercao("FINALIDADE_DOC", QStringLiteral("22"));
        if (!fgts)
            e.naInsercao("FINALIDADE_DOC", QStringLiteral("98"));
    }
    if (umDe(c, {"16", "17", "18", "22", "23", "24", "25"}))
        e.naInsercao("FINALIDADE_DOC", QStringLiteral("22"));
    if (c == QLatin1String("18")) {
        e.naInsercao("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106"));
        e.naInsercao("VALOR_RECEITA_BRUTA_ACUMULADA", 0);
    }
    // Unlike the codes above, these write the purpose to a stored row too, replacing what it held.
    if (umDe(c, {"26", "27"}))
        e("FINALIDADE_DOC", QStringLiteral("22"));
    if (c == QLatin1String("27"))
        e("NUMERO_PARCELA_NOTIFICACAO", QStringLiteral("5"));
    if (umDe(c, {"30", "31"}))
        e("FINALIDADE_DOC", QStringLiteral("98"));
    // The taxes are paid for the payer itself: no favoured party.
    if (umDe(c, {"16", "17", "18", "20", "22", "23", "24", "25", "26", "27"})) {
        e("RAZAO_SOCIAL_FAVORECIDO", QString());
        e("TIPO_PESSOA_FAVORECIDO", QString());
    }
}

void unibanco(Escritor& e, const QString& c) {
    e.naInsercao("CODIGO_COMPENSACAO", QStringLiteral("5"));
    if (umDe(c, {"01", "02", "03", "04", "30", "31"}))
        e.semContribuinte();
    if (umDe(c, {"01", "02"}))
        e.naInsercao("FINALIDADE_DOC", QStringLiteral("2"));
    if (c == QLatin1String("02"))
        e.naInsercao("CODIGO_COMPENSACAO", QStringLiteral("5"));
    if (c == QLatin1String("03"))
        e("FINALIDADE_DOC", QString());
    if (umDe(c, {"02", "03", "04"}))
        e("CODIGO_BANCO_FORNECEDOR", 409);
    if (c == QLatin1String("04"))
        e.naInsercao("FINALIDADE_DOC", QStringLiteral("7"));
    if (c == QLatin1String("31"))
        e("FINALIDADE_DOC", QStringLiteral("9"));
    // These codes set the contributor type and purpose on stored rows as well, so choosing the
    // form again puts both back.
    if (umDe(c, {"05", "06", "07"})) {
        e("TIPO_CONTRIBUINTE", QStringLiteral("1"));
        e("FINALIDADE_DOC", QStringLiteral("6"));
    }
    if (c == QLatin1String("05"))
        e.naInsercao("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106"));
}

void citibank(Escritor& e, const QString& c) {
    e("FINALIDADE_DOC");
    e("CODIGO_COMPENSACAO");
    // Only an administrative cheque is drawn at a branch.
    if (c != QLatin1String("073"))
        e("CODIGO_FILIAL");
}

} // namespace

std::vector<std::pair<QString, QVariant>> EscritasForma(int banco, bool insercao, const QString& codigo,
                                                        bool fgts) {
    // An empty list tells the caller there is nothing to write: the code is unknown or the bank
    // has no rules here.
    if (codigo.isEmpty() || (banco != 356 && banco != 409 && banco != 745))
        return {};
    Escritor e{{}, insercao};
    // The common entries come first so that those of the bank can override them.
    e("MODALIDADE_PAGAMENTO", codigo);
    e("CODIGO_PARAMETRO_PAG_INSS");
    e("ID_PARAMETRO_PAGAMENTO_INSS");
    e.naInsercao("TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
    if (banco == 356) {
        e.naInsercao("TIPO_CONTRIBUINTE", 2);
        e.naInsercao("FINALIDADE_DOC", QStringLiteral("20"));
        real(e, codigo, fgts);
    } else if (banco == 409) {
        unibanco(e, codigo);
    } else {
        citibank(e, codigo);
    }
    // The vector is a member of a local object, which a plain return would copy; the move hands
    // its contents over.
    return std::move(e.w);
}

} // namespace banking

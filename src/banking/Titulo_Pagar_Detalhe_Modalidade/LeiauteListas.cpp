// The launch-form layout of the pages whose launch forms come from the bank's list: Banrisul (41),
// Safra (422), Sofisa (637) and SICOOB (756). Each page is laid out by the table of its code's group
// (any row state), then a row being inserted is prepared for the code: its defaults set and the
// columns the launch form does not use emptied.

#include "banking/Titulo_Pagar_Detalhe_Modalidade/LeiauteModalidade_p.h"

namespace banking::leiaute_detalhe {

namespace {

// The controls of a list-driven page that the layout and the row preparation name.
struct PaginaListas {
    int banco = 0;
    // The page control is turned off at the start of a layout and on again, together with one tab,
    // by subPagina.
    QString controle{};
    // Lists each tab that a code can open. A tab named in the fields below but left out here would
    // not be turned off when the code changes.
    Nomes subPaginas{};
    // A kind of payment that the page lacks keeps an empty name. Only pix is tested for that; the
    // other names are used unchecked, so a bank's code lists must not reach a tab it leaves empty.
    QString credito{}, titulos{}, tributoCodigo{}, tributo{}, pix{};
    QString favorecido{}, camara{};
    QString bancoFornecedor{}, bancoBoleto{}, codigoBoleto{}, nomeBanco{}, nomeTipo{};
    QString layoutTributo{}, lblExercicio{}, edtExercicio{};
    // The reference number and payment code controls of the tax tab, which tributo() turns on for
    // code 16 and off for the other tax codes.
    Nomes referencia{};
    Nomes conta{}; // the account edits (a page whose account edits keep their state: none)
};

// The tables are function statics, built on first use and kept until the program ends, so the
// reference that Listas holds stays valid.
const PaginaListas& pagina(int banco) {
    static const PaginaListas banrisul{
        .banco = 41,
        .controle = QStringLiteral("pgcBanrisulTipoDocumentos"),
        .subPaginas = {QStringLiteral("tabBanrisulContaCorrente"), QStringLiteral("tabBanrisulTT"),
                       QStringLiteral("tabBanrisulContasTributosComCodigoBarras"),
                       QStringLiteral("tabBanrisulTributo")},
        .credito = QStringLiteral("tabBanrisulContaCorrente"),
        .titulos = QStringLiteral("tabBanrisulTT"),
        .tributoCodigo = QStringLiteral("tabBanrisulContasTributosComCodigoBarras"),
        .tributo = QStringLiteral("tabBanrisulTributo"),
        .favorecido = QStringLiteral("PnlBanrisulFavorecido"),
        .camara = QStringLiteral("rgpBanrisulCamaraCompensacao"),
        .bancoFornecedor = QStringLiteral("edtBanrisulBancoFornecedor"),
        .bancoBoleto = QStringLiteral("edtBanrisulBancoFornecedorTT"),
        .codigoBoleto = QStringLiteral("edtBanrisulCodBarraTT"),
        .nomeBanco = QStringLiteral("LblBancoFornBanrisul"),
        .nomeTipo = QStringLiteral("LblTipoCodigoBarraBanrisul"),
        .layoutTributo = QStringLiteral("RdGTipoLayoutTributosBanrisul"),
        .lblExercicio = QStringLiteral("LblExercicioBanrisul"),
        .edtExercicio = QStringLiteral("edtExercicioBanrisul"),
        .referencia = {QStringLiteral("lblBanrisulTributoNumeroReferencia"),
                       QStringLiteral("edtBanrisulTributoNumeroReferencia"),
                       QStringLiteral("lblBanrisulTributoCodPagamento"),
                       QStringLiteral("edtBanrisulTributoCodPagamento"),
                       QStringLiteral("btnBanrisulTributoCodPagamento"),
                       QStringLiteral("ettBanrisulTributoCodPagamento")},
        .conta = {QStringLiteral("edtBanrisulBancoFornecedor"),
                  QStringLiteral("edtBanrisulAgenciaFornecedor"),
                  QStringLiteral("edtBanrisulDigitoAgenciaFornecedor"),
                  QStringLiteral("edtBanrisulContaCorrenteFornecedor"),
                  QStringLiteral("edtBanrisulDigitoContaCorrenteFornecedor")},
    };
    // Safra has a credit tab and a slip tab only; the tax and PIX names stay empty because
    // mostraSafra never uses them.
    static const PaginaListas safra{
        .banco = 422,
        .controle = QStringLiteral("pgcSafraTipoDocumentos"),
        .subPaginas = {QStringLiteral("tabSafraContaCorrente"), QStringLiteral("tabSafraTitulo")},
        .credito = QStringLiteral("tabSafraContaCorrente"),
        .titulos = QStringLiteral("tabSafraTitulo"),
        .favorecido = QStringLiteral("PnlSafraFavorecido"),
        .camara = QStringLiteral("rgpSafraCamaraCompensacao"),
        .bancoFornecedor = QStringLiteral("edtSafraBancoFornecedor"),
        .bancoBoleto = QStringLiteral("edtSafraBancoFornecedorTT"),
        .codigoBoleto = QStringLiteral("edtSafraCodBarraTT"),
        .nomeBanco = QStringLiteral("LblBancoFornSafra"),
        .nomeTipo = QStringLiteral("LblTipoCodigoBarraSafra"),
        .conta = {QStringLiteral("edtSafraBancoFornecedor"), QStringLiteral("edtSafraAgenciaFornecedor"),
                  QStringLiteral("edtSafraDigitoAgenciaFornecedor"),
                  QStringLiteral("edtSafraContaCorrenteFornecedor"),
                  QStringLiteral("edtSafraDigitoContaCorrenteFornecedor")},
    };
    // The only table that fills pix, which opens the branch for codes 45 and 47 in
    // mostraSofisaSicoob.
    static const PaginaListas sofisa{
        .banco = 637,
        .controle = QStringLiteral("pgcSofisaTipoDocumentos"),
        .subPaginas = {QStringLiteral("tabSofisaContaCorrente"), QStringLiteral("tabSofisaTT"),
                       QStringLiteral("tabSofisaContasTributosComCodigoBarras"),
                       QStringLiteral("tabSofisaTributo"), QStringLiteral("tabSofisaPIX")},
        .credito = QStringLiteral("tabSofisaContaCorrente"),
        .titulos = QStringLiteral("tabSofisaTT"),
        .tributoCodigo = QStringLiteral("tabSofisaContasTributosComCodigoBarras"),
        .tributo = QStringLiteral("tabSofisaTributo"),
        .pix = QStringLiteral("tabSofisaPIX"),
        .favorecido = QStringLiteral("pnlSofisaFavorecido"),
        .camara = QStringLiteral("rgpSofisaCamaraCompensacao"),
        .bancoFornecedor = QStringLiteral("edtSofisaBancoFornecedor"),
        .bancoBoleto = QStringLiteral("edtSofisaBancoFornecedorTT"),
        .codigoBoleto = QStringLiteral("edtSofisaCodBarraTT"),
        .nomeBanco = QStringLiteral("LblBancoFornSofisa"),
        .nomeTipo = QStringLiteral("LblTipoCodigoBarraSofisa"),
        .layoutTributo = QStringLiteral("RdGTipoLayoutTributosSofisa"),
        .lblExercicio = QStringLiteral("LblExercicioSofisa"),
        .edtExercicio = QStringLiteral("edtExercicioSofisa"),
        .referencia = {QStringLiteral("lblSofisaTributoNumeroReferencia"),
                       QStringLiteral("edtSofisaTributoNumeroReferencia"),
                       QStringLiteral("lblSofisaTributoCodPagamento"),
                       QStringLiteral("edtSofisaTributoCodPagamento"),
                       QStringLiteral("btnSofisaTributoCodPagamento"),
                       QStringLiteral("ettSofisaTributoCodPagamento")},
    };
    // The control names here follow no common pattern (DBEdit156, Label310), so they have to be
    // spelt out and cannot be built from the bank's name. With pix left empty, codes 45 and 47
    // open no tab.
    static const PaginaListas sicoob{
        .banco = 756,
        .controle = QStringLiteral("PgCSicoob"),
        .subPaginas = {QStringLiteral("TbSCreditoCCSicoob"), QStringLiteral("TbSDupBancariaSicoob"),
                       QStringLiteral("TbSContasTributosComCodigoBarrasSicoob"),
                       QStringLiteral("TbSTributoSicoob")},
        .credito = QStringLiteral("TbSCreditoCCSicoob"),
        .titulos = QStringLiteral("TbSDupBancariaSicoob"),
        .tributoCodigo = QStringLiteral("TbSContasTributosComCodigoBarrasSicoob"),
        .tributo = QStringLiteral("TbSTributoSicoob"),
        .favorecido = QStringLiteral("PnlFavorecidoCPF_CNPJSicoob"),
        .camara = QStringLiteral("cxDBRadioGroup28"),
        .bancoFornecedor = QStringLiteral("DBEdit156"),
        .bancoBoleto = QStringLiteral("DBEdtCodBancoFornSicoob"),
        .codigoBoleto = QStringLiteral("EdtCodBarraSicoob"),
        .nomeBanco = QStringLiteral("LblBancoFornSicoob"),
        .nomeTipo = QStringLiteral("LblTipoCodigoBarraSicoob"),
        .layoutTributo = QStringLiteral("RdGTipoLayoutTributosSicoob"),
        .lblExercicio = QStringLiteral("LblExercicioSicoob"),
        .edtExercicio = QStringLiteral("DBEditExercicioSicoob"),
        .referencia = {QStringLiteral("Label310"), QStringLiteral("DBEdit189"), QStringLiteral("Label320"),
                       QStringLiteral("Edt_CodigoPagamentoSicoob"),
                       QStringLiteral("SpBCodigoPagamentoSicoob"), QStringLiteral("DBText25")},
    };
    // Any bank other than 41, 422 and 637 gets the SICOOB table, so the caller has to pass one of
    // the four banks.
    switch (banco) {
    case 41:
        return banrisul;
    case 422:
        return safra;
    case 637:
        return sofisa;
    default:
        return sicoob;
    }
}

// A code list as the pages write it ("01, 03, 05"): the code is in it when the text holds it; an
// empty code is in none.
bool naLista(const QString& codigo, const char* lista) {
    // This is a case-sensitive substring search, so a code must arrive at full width: "1" would be
    // found in "01, 10" just as "01" is.
    return !codigo.isEmpty() && QString::fromLatin1(lista).contains(codigo);
}

// The slip's bar code, typed line and dates. VALOR_DOCUMENTO and ID_TIPO_CODBAR are not among them
// and are emptied separately where needed.
const char* const kBoleto[] = {"CODIGO_BARRA_BOLETO",    "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                               "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO",
                               "DATA_PAGAMENTO_BOLETO"};
const char* const kFgts[] = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
// A subset of kTributo, for emptying the reference data while the taxpayer and revenue code stay.
const char* const kReferenciaTributo[] = {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS",
                                          "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
// TIPO_CONTRIBUINTE is in this list, so emptying it also drops the default 2 that ajustaCampos
// writes first.
const char* const kTributo[] = {"CODIGO_RECEITA_TRIBUTO",
                                "TIPO_CONTRIBUINTE",
                                "ID_CONTRIBUINTE",
                                "NOME_CONTRIBUINTE",
                                "EXERCICIO",
                                "VALOR_OUTRAS_ENTIDADES",
                                "NUMERO_REFERENCIA_TRIBUTO",
                                "CODIGO_PARAMETRO_PAG_INSS",
                                "DESCRICAO_PARAMETRO_PAG_INSS",
                                "ID_PARAMETRO_PAGAMENTO_INSS"};
// INDICATIVO_FORMA_PAGAMENTO is included, so a branch that needs its "01" has to write it after
// emptying this list or empty the other columns one by one.
const char* const kCredito[] = {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED",
                                "INDICATIVO_FORMA_PAGAMENTO"};
const char* const kConta[] = {"CODIGO_BANCO_FORNECEDOR",   "BANCO_CREDITO",
                              "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};
// The columns of kBoleto without CODIGO_BARRA_BOLETO; the PIX branches empty these.
const char* const kBlocosEDatas[] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                                     "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4",
                                     "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};

// N is deduced from the array, so a column added to a list is emptied without any count to update.
// Each column gets a null QVariant, not an empty text.
template <std::size_t N> void esvazia(Montagem& m, const char* const (&colunas)[N]) {
    for (const char* c : colunas)
        m.escreve(c, QVariant());
}

// Works out one layout for one code and records it in m.resultado. It keeps references to m and e,
// so it must not outlive the LeiauteListas call that creates it.
class Listas {
public:
    Listas(Montagem& m, const EntradaLeiaute& e, const QString& codigo)
        : m(m)
        , e(e)
        , p(pagina(e.banco))
        , codigo(codigo) {}

    void mostraCampos();
    void ajustaCampos();

private:
    // Turns on the page control along with the tab, since mostraCampos has turned both off, and
    // records the pair as the active page.
    void subPagina(const QString& s) {
        m.define(p.controle, true);
        m.define(s, true);
        m.resultado.ativas.emplace_back(p.controle, s);
    }
    void saidaBancoFornecedor() {
        // Only a bank number above zero adds the edit to saidas. toLongLong gives 0 for text that
        // is not a number, so "041" passes while "000" and "abc" do not.
        const QVariant banco = m.linha(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
        if (!vazio(banco) && banco.toLongLong() > 0)
            m.resultado.saidas.push_back(p.bancoFornecedor);
    }
    void saidaBancoBoleto() {
        // Looser than saidaBancoFornecedor: any text that is not blank counts, so "000" passes
        // here.
        if (!m.linha(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).toString().trimmed().isEmpty())
            m.resultado.saidas.push_back(p.bancoBoleto);
    }
    void layoutTributo() {
        // itemEscolhido may be unset, which counts as nothing chosen (-1). Item 1 gives "L"; item
        // 0 and no choice both give "B".
        const int item = e.itemEscolhido ? e.itemEscolhido(p.layoutTributo) : -1;
        m.resultado.alternaTributo = item == 1 ? QStringLiteral("L") : QStringLiteral("B");
    }
    void exercicio(bool dia) {
        // Caption and length limit must change together: DDMMAAAA takes 8 characters and MMAAAA
        // takes 6.
        m.resultado.estados[p.lblExercicio].legenda =
            dia ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)");
        m.resultado.estados[p.edtExercicio].tamanhoMaximo = dia ? 8 : 6;
    }
    void tributo(bool referencia, bool dia) {
        // Has to run after mostraCampos has turned the payee panel on, because the tax tab turns
        // it off again.
        subPagina(p.tributo);
        m.define(p.favorecido, false);
        for (const QString& n : p.referencia)
            m.define(n, referencia);
        exercicio(dia);
    }
    void contaEditavel(bool sim) {
        // Does nothing for a page whose table leaves conta empty.
        for (const QString& n : p.conta)
            m.resultado.estados[n].editavel = sim;
    }
    void camara(bool habilitada) { m.habilita(p.camara, habilitada); }
    // While the row is being changed (not inserted), the clearing house of a code that fixes it.
    void camaraFixa(const char* doc) {
        // An inserted row is skipped because ajustaCredito writes the same values for it
        // afterwards. With doc "03", code 03 gives 700 and code 41 gives 018.
        if (!e.insercao)
            m.escreve("CODIGO_COMPENSACAO",
                      naLista(codigo, doc) ? QStringLiteral("700") : QStringLiteral("018"));
    }
    void banrisulPix(bool sim) {
        // The key edit gets only its editable state here; mostraBanrisul enables the control
        // itself for code 45.
        for (const char* n : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            m.habilita(QLatin1String(n), sim);
        m.resultado.estados[QStringLiteral("edt_Banrisul_chave_pix")].editavel = sim;
    }
    void limpaBoleto() {
        // Clears what surrounds the slip, not the columns of kBoleto, which the caller empties
        // itself.
        m.resultado.limpaTextos.push_back(p.codigoBoleto);
        m.escreve("ID_TIPO_CODBAR", QVariant());
        m.escreve("VALOR_DOCUMENTO", QVariant());
        m.resultado.limpaTextos.push_back(p.nomeBanco);
        m.resultado.limpaTextos.push_back(p.nomeTipo);
        m.resultado.fechaGrade = true;
    }

    void mostraBanrisul();
    void mostraSafra();
    // livres are the codes that leave the clearing house open to choice, fixas those that
    // determine it, and tributoMes the tax codes whose period is MMAAAA. They are tested in that
    // order with other codes in between, so a code should appear in one list only.
    void mostraSofisaSicoob(const char* livres, const char* fixas, const char* tributoMes);
    // lista holds the codes this applies to, listaAnterior the previous codes that count as the
    // same kind, and fixas the codes that determine the clearing house. With padraoSoVazio the
    // defaults fill only empty columns.
    void ajustaCredito(const char* lista, const char* listaAnterior, const char* fixas, bool padraoSoVazio);

    Montagem& m;
    const EntradaLeiaute& e;
    const PaginaListas& p;
    const QString codigo;
};

void Listas::mostraBanrisul() {
    // A code found in none of the lists below opens no tab, and the page stays as mostraCampos
    // left it, with the page control off.
    if (naLista(codigo, "01, 10, 03, 05, 41, 43, 45")) {
        subPagina(p.credito);
        camara(!naLista(codigo, "03, 05, 41, 43, 45"));
        // The PIX controls are turned off for every credit code first, so that leaving code 45 for
        // another one does not keep them on; code 45 turns them back on below.
        banrisulPix(false);
        contaEditavel(true);
        m.habilita(QStringLiteral("btnBanrisulBancoFornecedor"), true);
        saidaBancoFornecedor();
        if (codigo == QLatin1String("45")) {
            banrisulPix(true);
            m.habilita(QStringLiteral("edt_Banrisul_chave_pix"), true);
            camara(false);
            m.escreve("CODIGO_COMPENSACAO", QStringLiteral("009"));
        } else if (naLista(codigo, "03, 05, 41, 43")) {
            // Codes 03 and 05 give 700, 41 and 43 give 018. Unlike camaraFixa, this writes whether
            // the row is being inserted or changed.
            m.escreve("CODIGO_COMPENSACAO",
                      naLista(codigo, "03, 05") ? QStringLiteral("700") : QStringLiteral("018"));
        }
        // Raised for each credit code, not just for the PIX code 45.
        m.resultado.cliqueTipoChave = true;
    } else if (naLista(codigo, "20, 30, 31")) {
        subPagina(p.titulos);
        m.resultado.montaGradeBoleto = true;
        saidaBancoBoleto();
    } else if (codigo == QLatin1String("11")) {
        subPagina(p.tributoCodigo);
        layoutTributo();
    } else if (naLista(codigo, "16, 17, 18")) {
        // Code 16 shows the reference controls and takes DDMMAAAA; 17 hides them and takes MMAAAA;
        // 18 hides them and takes DDMMAAAA.
        tributo(codigo == QLatin1String("16"), codigo != QLatin1String("17"));
    }
}

void Listas::mostraSafra() {
    if (naLista(codigo, "CC, DOC, TED, CHQ")) {
        subPagina(p.credito);
        // A cheque uses the same tab with another caption and no clearing house panel.
        // CODIGO_COMPENSACAO is then not written here: an inserted row keeps the null from
        // mostraCampos, a changed row keeps its value.
        const bool cheque = codigo == QLatin1String("CHQ");
        m.resultado.estados[p.credito].legenda =
            cheque ? QStringLiteral("Cheque Administrativo") : QStringLiteral("DOC / TED / Crédito em Conta");
        m.define(QStringLiteral("pnlSafraCamaraCompensacao"), !cheque);
        if (!cheque) {
            // The group's item for the code, which writes its value, then the group locked.
            m.escreve("CODIGO_COMPENSACAO", codigo == QLatin1String("DOC")   ? QStringLiteral("01")
                                            : codigo == QLatin1String("TED") ? QStringLiteral("02")
                                                                             : QStringLiteral("03"));
            camara(false);
        }
        contaEditavel(true);
        m.habilita(QStringLiteral("btnSafraBancoFornecedor"), true);
        saidaBancoFornecedor();
        // Both columns are overwritten whatever they held, while the slip branch below fills them
        // only when empty.
        m.escreve("TIPO_DOCUMENTO", QStringLiteral("OUT"));
        m.escreve("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
    } else if (naLista(codigo, "CAB, COB")) {
        subPagina(p.titulos);
        m.resultado.estados[p.titulos].legenda = QStringLiteral("Liquidação de cobrança");
        m.resultado.montaGradeBoleto = true;
        saidaBancoBoleto();
        // Only gaps are filled, so a row being changed keeps its own document kind and payment
        // form.
        if (vazio(m.linha(QStringLiteral("TIPO_DOCUMENTO"))))
            m.escreve("TIPO_DOCUMENTO", QStringLiteral("OUT"));
        if (vazio(m.linha(QStringLiteral("INDICATIVO_FORMA_PAGAMENTO"))))
            m.escreve("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
    }
}

// The Sofisa and SICOOB pages share their shape; only their code lists differ, and Sofisa has PIX.
void Listas::mostraSofisaSicoob(const char* livres, const char* fixas, const char* tributoMes) {
    // Of these codes, Sofisa passes 01, 04, 05, 50 and 70, SICOOB 01 and 05.
    if (naLista(codigo, livres)) {
        subPagina(p.credito);
        camara(true);
        saidaBancoFornecedor();
        // Emptied in any row state, so a value fixed by an earlier code such as 03 does not
        // remain.
        m.escreve("CODIGO_COMPENSACAO", QVariant());
    } else if (naLista(codigo, fixas)) {
        subPagina(p.credito);
        camara(false);
        saidaBancoFornecedor();
        camaraFixa("03");
    } else if (naLista(codigo, "30, 31")) {
        subPagina(p.titulos);
        m.resultado.montaGradeBoleto = true;
        saidaBancoBoleto();
    } else if (codigo == QLatin1String("11")) {
        subPagina(p.tributoCodigo);
        layoutTributo();
    } else if (codigo == QLatin1String("16") || codigo == QLatin1String("18")) {
        // Both codes take a full DDMMAAAA date, and only 16 shows the reference controls.
        tributo(codigo == QLatin1String("16"), true);
    } else if (naLista(codigo, tributoMes)) {
        tributo(false, false);
    } else if (!p.pix.isEmpty() && naLista(codigo, "45, 47")) {
        // Code 45 pays to a key and 47 by QR code, so exactly one of the two sets of inputs is
        // enabled.
        subPagina(p.pix);
        const bool chave = codigo == QLatin1String("45");
        m.habilita(QStringLiteral("ckb_Sofisa_tipo_chave_pix"), chave);
        m.habilita(QStringLiteral("edt_Sofisa_chave_pix"), chave);
        m.habilita(QStringLiteral("edt_sofisa_pix_qrcode"), !chave);
        // " Crédito em Conta" chosen on the purpose group writes its value.
        m.escreve("FINALIDADE_DOC", QStringLiteral("01"));
    }
}

void Listas::mostraCampos() {
    // Everything is turned off before the bank's method turns on its own tab, so the result does
    // not depend on the code laid out before.
    m.define(p.controle, false);
    for (const QString& s : p.subPaginas)
        m.define(s, false);
    // On by default; only the tax tab turns it off, which is why this comes before the switch.
    m.define(p.favorecido, true);
    if (e.insercao && (p.banco == 41 || p.banco == 422)) {
        // Must come before the switch: the bank methods write the clearing house of the code, and
        // emptying it afterwards would lose that value.
        m.escreve("CODIGO_COMPENSACAO", QVariant());
        m.escreve("TIPO_CHAVE", QVariant());
    }
    switch (p.banco) {
    case 41:
        mostraBanrisul();
        break;
    case 422:
        mostraSafra();
        break;
    case 637:
        // Sofisa shares SICOOB's method but has more codes: 44 also determines the clearing house,
        // and 19 to 27 are further tax codes with an MMAAAA period.
        mostraSofisaSicoob("01, 04, 05, 50, 70", "03, 41, 43, 44", "17, 19, 20, 21, 22, 23, 24, 25, 26, 27");
        break;
    default:
        mostraSofisaSicoob("01, 05", "03, 41, 43", "17");
        break;
    }
}

// The credit rows: every other launch form's columns emptied, the defaults, the clearing house.
void Listas::ajustaCredito(const char* lista, const char* listaAnterior, const char* fixas,
                           bool padraoSoVazio) {
    // The caller passes any code of the bank. One outside the list changes nothing here and is
    // handled by the branches after the switch in ajustaCampos.
    if (!naLista(codigo, lista))
        return;
    // Opened first and locked again further down for the codes in fixas.
    camara(true);
    esvazia(m, kBoleto);
    esvazia(m, kFgts);
    m.escreve("INDICATIVO_FORMA_PAGAMENTO", QVariant());
    esvazia(m, kTributo);
    m.escreve("VALOR_DOCUMENTO", QVariant());
    m.resultado.limpaTextos.push_back(p.codigoBoleto);
    // Coming from a launch form of another kind, the slip's bar-code type goes too.
    if (!e.codigoAnterior.isEmpty() && !naLista(e.codigoAnterior, listaAnterior)) {
        // Going from 30 to 01 clears the bar-code type and its labels; going from 03 to 01 keeps
        // them, and so does a first choice with no previous code.
        m.escreve("ID_TIPO_CODBAR", QVariant());
        m.resultado.limpaTextos.push_back(p.nomeBanco);
        m.resultado.limpaTextos.push_back(p.nomeTipo);
    }
    m.resultado.fechaGrade = true;
    const std::pair<const char*, const char*> padroes[] = {
        {"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}};
    // Banrisul passes true, so a FINALIDADE_DOC of "07" already in the row stays; Sofisa and
    // SICOOB pass false, and it becomes "20".
    for (const auto& [coluna, valor] : padroes)
        if (!padraoSoVazio || vazio(m.linha(QLatin1String(coluna))))
            m.escreve(coluna, QLatin1String(valor));
    // Has to follow the emptying of the same column above, which would otherwise leave it null.
    m.escreve("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
    if (naLista(codigo, fixas)) {
        camara(false);
        // Among the codes in fixas only 03 gives 700; 41 and 43, for example, give 018. A code
        // outside the list, such as 01, gets null and the user chooses.
        m.escreve("CODIGO_COMPENSACAO",
                  codigo == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
    } else {
        m.escreve("CODIGO_COMPENSACAO", QVariant());
    }
    // Set before the return below, so that the PIX code and the plain credit codes both record
    // that they were applied.
    m.resultado.codigoAplicado = codigo;
    if (p.banco != 41 || codigo != QLatin1String("45"))
        return;
    // A PIX transfer: to the key, unless the key type says to the bank account.
    m.escreve("CODIGO_COMPENSACAO", QStringLiteral("009"));
    if (m.linha(QStringLiteral("TIPO_CHAVE")).toString() != QLatin1String("05")) {
        esvazia(m, kConta);
        m.escreve("TIPO_CHAVE", QVariant());
        m.escreve("CHAVE_PIX", QVariant());
    }
    m.escreve("PIX_QRCODE", QVariant());
    esvazia(m, kBlocosEDatas);
    for (const char* coluna : {"CHAVE_PIX", "TIPO_CHAVE"})
        if (vazio(m.linha(QLatin1String(coluna)))) {
            // The supplier's value is used when the callback is set and returns one. Otherwise the
            // column gets an empty text rather than a null.
            const QVariant doFornecedor = e.fornecedor ? e.fornecedor(QLatin1String(coluna)) : QVariant();
            m.escreve(coluna, vazio(doFornecedor) ? QString("") : doFornecedor.toString());
        }
    m.resultado.cliqueTipoChaveLinha = true;
}

void Listas::ajustaCampos() {
    // A row being changed keeps its data; only the writes made by mostraCampos apply to it.
    if (!e.insercao)
        return;
    // Must be taken before the first write below: it marks where the layout's writes end and those
    // of the row preparation begin. After two layout writes it is 2.
    m.resultado.inicioLinha = m.resultado.escritas.size();
    m.escreve("TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
    // The credit and slip branches empty this again through kTributo, so the 2 lasts for the tax
    // codes and for codes that no branch below handles.
    m.escreve("TIPO_CONTRIBUINTE", 2);
    const QVariant banco = m.linha(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // A bank number of zero, "000" included, means no bank and becomes null; text that is not a
    // number also converts to 0 and is emptied.
    if (!vazio(banco) && banco.toLongLong() == 0)
        m.escreve("CODIGO_BANCO_FORNECEDOR", QVariant());
    const bool safra = p.banco == 422;
    if (safra) {
        // Neither column is in the lists that the Safra branches below empty, so both defaults
        // survive to the end.
        m.escreve("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
        m.escreve("TIPO_DOCUMENTO", QStringLiteral("OUT"));
    }
    switch (p.banco) {
    case 41:
        ajustaCredito("01, 03, 10, 41, 43, 45", "01, 10, 03, 41, 43, 45", "03, 41, 43, 10", true);
        break;
    case 637:
        ajustaCredito("01, 03, 05, 41, 43, 44, 50, 70", "01, 03, 05, 41, 43, 44", "03, 41, 43, 44", false);
        break;
    case 756:
        ajustaCredito("01, 03, 05, 41, 43", "01, 03, 05, 41, 43", "03, 41, 43", false);
        break;
    // Safra's letter codes are prepared in the branches after the switch instead.
    default:
        break;
    }
    if (safra && naLista(codigo, "CC, DOC, TED, CHQ")) {
        // CODIGO_COMPENSACAO is left alone on purpose of order: mostraSafra has already written it
        // for CC, DOC and TED, and emptying it here would undo that.
        esvazia(m, kBoleto);
        esvazia(m, kFgts);
        esvazia(m, kTributo);
        m.escreve("VALOR_DOCUMENTO", QVariant());
        m.escreve("FINALIDADE_DOC", QVariant());
        m.resultado.limpaTextos.push_back(p.codigoBoleto);
        m.resultado.fechaGrade = true;
        m.resultado.codigoAplicado = codigo;
    } else if (safra && naLista(codigo, "CAB, COB")) {
        // Three columns of kCredito are named one by one because the fourth,
        // INDICATIVO_FORMA_PAGAMENTO, holds the "01" written above and has to stay. fechaGrade is
        // not raised either, since mostraSafra has asked for the slip grid for these codes.
        for (const char* c : {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"})
            m.escreve(c, QVariant());
        esvazia(m, kFgts);
        esvazia(m, kTributo);
        esvazia(m, kBoleto);
        m.escreve("FINALIDADE_DOC", QVariant());
        m.escreve("ID_TIPO_CODBAR", QVariant());
        m.resultado.limpaTextos.push_back(p.nomeBanco);
        m.resultado.limpaTextos.push_back(p.nomeTipo);
        m.resultado.codigoAplicado = codigo;
    } else if (!safra && naLista(codigo, p.banco == 41 ? "20, 30, 31" : "30, 31")) {
        // Empties the slip columns too, so the new slip starts blank. The test before this counts
        // code 20 as a slip for Banrisul only.
        esvazia(m, kCredito);
        esvazia(m, kFgts);
        esvazia(m, kTributo);
        esvazia(m, kBoleto);
        m.escreve("FINALIDADE_DOC", QStringLiteral("3"));
        m.resultado.codigoAplicado = codigo;
    } else if (!safra && naLista(codigo, p.banco == 637 ? "16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27"
                                                        : "16, 17, 18")) {
        // Sofisa comes here with 16 to 27, the other two banks with 16 to 18. The credit and slip
        // data go, and limpaBoleto adds the value, the bar-code type and the labels.
        esvazia(m, kCredito);
        esvazia(m, kBoleto);
        limpaBoleto();
        // Matches tributo(), which shows the reference controls for 16 only; for the other codes a
        // value left there would be stored without being seen.
        if (codigo != QLatin1String("16"))
            esvazia(m, kReferenciaTributo);
        m.escreve("FINALIDADE_DOC", QStringLiteral("3"));
        m.escreve("TIPO_CONTRIBUINTE", 2);
        m.resultado.codigoAplicado = codigo;
    } else if (p.banco == 637 && naLista(codigo, "45, 47")) {
        // The account columns go because these two codes use a key or a QR code. FINALIDADE_DOC is
        // not touched, so the "01" from mostraSofisaSicoob stays.
        esvazia(m, kConta);
        for (const char* c : {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"})
            m.escreve(c, QVariant());
        esvazia(m, kBlocosEDatas);
    }
}

} // namespace

void LeiauteListas(Montagem& m, const EntradaLeiaute& e, const QString& codigo) {
    // Starts as the previous code and is replaced only by a branch that prepares the row for the
    // new one; a row being changed therefore keeps the previous code here.
    m.resultado.codigoAplicado = e.codigoAnterior;
    Listas listas(m, e, codigo);
    // The layout has to run first: the row preparation marks the end of its writes, and where both
    // write a column, as with CODIGO_COMPENSACAO, the preparation's value comes later.
    listas.mostraCampos();
    listas.ajustaCampos();
}

} // namespace banking::leiaute_detalhe

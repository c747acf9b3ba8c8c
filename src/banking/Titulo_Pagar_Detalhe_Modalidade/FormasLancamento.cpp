/*
 * Holds the payment forms of several banks as fixed pairs of code and caption, and builds three
 * Oracle queries out of constants. FormasLancamento picks a table by bank number, and
 * CodigoDaForma walks that same table to turn a caption back into its code. The query builders
 * return SQL text and run nothing; two of them turn a constant list into one SELECT per row,
 * joined by UNION ALL, so that it reads like a database table. The tables are built on first use
 * and do not change afterwards, so the functions can be called in any order.
 */
#include "banking/Titulo_Pagar_Detalhe_Modalidade/FormasLancamento.h"

#include <QStringList>

namespace banking {

namespace {

using Tabela = std::vector<FormaLancamento>;

// A row is the code, then the caption. Codes are text because the leading zero is part of them:
// "01" is not "1". The row order is the order a caller gets when it walks the list, and it is not
// sorted by code: 30 and 31 stand before 11 here.
const Tabela& brasil() {
    // Built once, on the first call, and kept until the program ends; that is why a reference can
    // be returned. A plain local would leave the caller with a dangling reference.
    static const Tabela t{{"01", "Crédito em Conta Corrente"},
                          {"02", "Crédito Administrativo"},
                          {"03", "DOC/TED - Documento de Crédito"},
                          {"04", "Cartão Salário"},
                          {"05", "Crédito em Conta Poupança"},
                          {"10", "OP à disposição"},
                          {"30", "Liquidação de Títulos do próprio Banco"},
                          {"31", "Pagamento de Títulos de outros Bancos"},
                          {"11", "Pagamento de Contas e Tributos com Código de Barras"},
                          {"16", "Tributo - DARF Normal"},
                          {"17", "Tributo - GPS (Guia da Previdência Social)"},
                          {"18", "Tributo - DARF Simples"},
                          {"21", "Tributo - DARJ"},
                          {"22", "Tributo - GARE-SP ICMS"},
                          {"23", "Tributo - GARE-SP DR"},
                          {"24", "Tributo - GARE-SP ITCMD"}};
    return t;
}

// Captions differ from those of the other banks even where the code is the same: 22 is "Tributo -
// GARE SP ICMS" here and "Tributo - GARE-SP ICMS" in brasil(). A caption taken from one bank's
// list therefore may not be found in another's.
const Tabela& santander() {
    static const Tabela t{{"01", "Crédito em Conta Corrente"},
                          {"03", "Transferências para outros bancos (DOC, TED CIP e TED STR)"},
                          {"05", "Crédito em Conta Poupança"},
                          {"10", "Ordem de Pagamento/Recibo"},
                          {"11", "Pagamento de Contas e Tributos com Código de Barras"},
                          {"16", "Tributo - DARF Normal"},
                          {"17", "Tributo - GPS (Guia da Previdência Social)"},
                          {"18", "Tributo - DARF Simples"},
                          {"20", "Caixa \"Autenticação\""},
                          {"22", "Tributo - GARE SP ICMS"},
                          {"23", "Tributo - GARE SP DR"},
                          {"24", "Tributo - GARE SP ITCMD"},
                          {"25", "Tributo - IPVA SP, RS e MG"},
                          {"26", "Tributo - LICENCIAMENTO SP, RS e MG"},
                          {"27", "Tributo - DPVAT SP, RS e MG"},
                          {"30", "Liquidação de Títulos do Próprio Banco"},
                          {"31", "Liquidação de Títulos outros Bancos"},
                          {"35", "Ordem de Crédito por Teleprocessamento - OCT"}};
    return t;
}

// The list for bank 237 when the CNAB 240 flag is off. Its codes do not carry over to the other
// layout: 05 is a real-time current-account credit here and a savings credit in bradescoCnab240(),
// so a stored code has to be read together with the layout it was chosen under.
const Tabela& bradescoPagfor() {
    static const Tabela t{{"01", "Crédito Conta Corrente"},
                          {"02", "Cheque OP - Ordem Pagamento"},
                          {"03", "DOC - Documento Ordem de Crédito"},
                          {"05", "Crédito Conta Corrente Real Time"},
                          {"07", "TED CIP"},
                          {"08", "TED STR"},
                          {"31", "Título de Terceiro (Boleto Bancário)"},
                          {"30", "Rastreamento de Titulo (DDA)"}};
    return t;
}

// Rows run in alphabetical order of caption, not of code, so a new form belongs at its caption's
// place. Three captions also have a space before the TAB, such as "TED - Mesma Titularidade \t".
// CodigoDaForma compares the whole text, so trimming a caption, here or in the caller, makes its
// lookup fail.
const Tabela& bradescoCnab240() {
    // Every caption but four ends in the TAB the layout's list carries; it is stored with it.
    static const Tabela t{{"99", "Cadastro de favorecidos \t"},
                          {"04", "Cartão Salário\t"},
                          {"02", "Cheque Pagamento / Administrativo\t"},
                          {"01", "Crédito em Conta Corrente\t"},
                          {"05", "Crédito em Conta Poupança\t"},
                          {"50", "Débito em Conta Corrente\t"},
                          {"71", "Depósito Judicial em Conta Corrente\t"},
                          {"72", "Depósito Judicial em Poupança\t"},
                          {"03", "DOC/TED\t"},
                          {"40", "Extrato de Conta Corrente\t"},
                          {"73", "Extrato de Conta Investimento\t"},
                          {"70", "Extrato para Gestão de Caixa\t"},
                          {"30", "Liquidação de Títulos do Próprio Banco"},
                          {"10", "OP à Disposição\t"},
                          {"20", "Pagamento com Autenticação\t"},
                          {"11", "Pagamento de Contas e Tributos com Código de Barras\t"},
                          {"31", "Pagamento de Títulos de Outros Bancos"},
                          {"47", "Pix QR-CODE"},
                          {"45", "Pix Transferência"},
                          {"43", "TED - Mesma Titularidade \t"},
                          {"41", "TED - Outra Titularidade \t"},
                          {"44", "TED para Transferência de Conta Investimento\t"},
                          {"16", "Tributo - DARF Normal\t"},
                          {"18", "Tributo - DARF Simples\t"},
                          {"21", "Tributo - DARJ\t"},
                          {"27", "Tributo - DPVAT\t"},
                          {"23", "Tributo - GARE-SP DR\t"},
                          {"22", "Tributo - GARE-SP ICMS\t"},
                          {"24", "Tributo - GARE-SP ITCMD\t"},
                          {"17", "Tributo - GPS (Guia da Previdência Social)\t"},
                          {"19", "Tributo - IPTU - Prefeituras\t"},
                          {"25", "Tributo - IPVA\t"},
                          {"26", "Tributo - Licenciamento\t"}};
    return t;
}

// Captions are in capitals and the lookup is case-sensitive, so they must reach CodigoDaForma as
// written. The two DOC rows differ by one quoted letter: DOC "C" gives 03 and DOC "D" gives 07.
const Tabela& itau() {
    static const Tabela t{{"01", "CRÉDITO EM CONTA CORRENTE NO ITAÚ"},
                          {"02", "CHEQUE PAGAMENTO/ADMINISTRATIVO"},
                          {"03", "DOC \"C\""},
                          {"05", "CRÉDITO EM CONTA POUPANÇA NO ITAÚ"},
                          {"06", "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE"},
                          {"07", "DOC \"D\""},
                          {"10", "ORDEM DE PAGAMENTO À DISPOSIÇÃO"},
                          {"13", "PAGAMENTO DE CONCESSIONÁRIAS"},
                          {"16", "DARF NORMAL"},
                          {"17", "GPS - GUIA DA PREVIDÊNCIA SOCIAL"},
                          {"18", "DARF SIMPLES"},
                          {"19", "IPTU"},
                          {"22", "GARE - SP ICMS"},
                          {"25", "IPVA"},
                          {"27", "DPVAT"},
                          {"28", "GR-PR - COM CÓDIGO DE BARRAS"},
                          {"30", "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ"},
                          {"31", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"},
                          {"41", "TED - OUTRO TITULAR"},
                          {"43", "TED - MESMO TITULAR"},
                          {"60", "CARTÃO SALÁRIO"},
                          {"45", "PIX TRANSFERÊNCIA"},
                          {"47", "PIX QR-CODE"}};
    return t;
}

// The caption of 02 equals the one in bradescoCnab240() except for the TAB at the end, so the two
// are not interchangeable in a lookup. TED has two rows by account holder, 41 and 43, besides the
// combined "DOC / TED" under 03.
const Tabela& real() {
    static const Tabela t{{"01", "Crédito em Conta Corrente"},
                          {"02", "Cheque Pagamento / Administrativo"},
                          {"03", "DOC / TED"},
                          {"10", "Recibo (OP à Disposição)"},
                          {"11", "Pagamento de Contas e Tributos com Código de Barras"},
                          {"16", "Tributo - DARF Normal"},
                          {"17", "Tributo - GPS (Guia da Previdência Social)"},
                          {"18", "Tributo - DARF Simples"},
                          {"20", "Pagamento com Autenticação"},
                          {"22", "Tributo - GARE SP ICMS"},
                          {"23", "Tributo - GARE SP DR"},
                          {"24", "Tributo - GARE SP ITCMD"},
                          {"25", "Tributo - IPVA SP"},
                          {"26", "Tributo - Licenciamento SP"},
                          {"27", "Tributo - DPVAT SP"},
                          {"30", "Liquidação de Títulos do Próprio Banco"},
                          {"31", "Pagamento de Títulos de Outros Bancos"},
                          {"41", "TED - Outra Titularidade"},
                          {"43", "TED - Mesma Titularidade"}};
    return t;
}

// The caption of the last row is a single space, not an empty text, and it matches in
// CodigoDaForma only as that space.
const Tabela& hsbc() {
    // The last item writes no code.
    static const Tabela t{{"01", "Crédito Conta Corrente"},
                          {"02", "Crédito Administrativo"},
                          {"03", "DOC - Documento de Crédito"},
                          {"05", "Crédito em Conta Poupança"},
                          {"07", "Emissão de Cheque Salário"},
                          {"34", "Arrecadação de Tributos Federais"},
                          {"30", "Liquidação de Títulos em Carteira de Cobrança no HSBC"},
                          {"31", "Liquidação de Títulos em Carteira em outros Bancos"},
                          {"", " "}};
    return t;
}

// The numbering is this bank's own: 05, 06 and 07 are taxes here, while 05 is a savings credit in
// brasil() and santander(). Code that tests a form by its number must test the bank as well.
const Tabela& unibanco() {
    static const Tabela t{{"01", "Crédito em Conta Corrente de Outros Bancos (DOC / TED)"},
                          {"02", "Crédito em Conta Corrente do Unibanco"},
                          {"03", "OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial"},
                          {"04", "Ordem Pagamento/Cheque Administrativo"},
                          {"30", "Liquidação de Títulos do Próprio Banco"},
                          {"31", "Pagamento de Títulos de Outros Bancos"},
                          {"05", "Tributo - DARF Simples"},
                          {"06", "Tributo - DARF Normal"},
                          {"07", "Tributo - GPS (Guia da Previdência Social)"}};
    return t;
}

// Codes have three digits here, against two in the other tables, so a caller must not assume a
// width of two or cut the code to it.
const Tabela& citibank() {
    static const Tabela t{{"071", "DOC COMPE"},
                          {"072", "Transf. de fundos de uma conta Citibank para outra conta Citibank"},
                          {"073", "Cheque administrativo"},
                          {"081", "Pagamento de título bancário (Ficha de Compensação)"},
                          {"083", "TED (novo)"}};
    return t;
}

// Quoted as an SQL text literal; the lists hold only the code's own constants.
QString literal(const QString& s) {
    // Works on a copy, since replace() changes the string it is called on and the argument is
    // const. The inner quotes are doubled before the outer ones are added, so the outer ones stay
    // single: D'Oeste becomes 'D''Oeste'.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// One row of the GPS code list, made of plain types so that the array is constant data; the texts
// become QString when SqlTipoDocUnb builds its query.
struct CodigoGps {
    // Goes into the query without quotes, so the column is numeric, unlike the text codes of
    // SqlFilialCitiBank.
    int codigo;
    // Follows the identifier named at the end of the description: '1' DEBCAD, '2' Referência, '3'
    // CNPJ, '6' CEI, '7' NIT/PIS/PASEP, '8' NB, '9' Número do Título de Cobrança. A new row has to
    // keep the two in step, as nothing checks them against each other.
    char tipo;
    // Read with fromUtf8, so the source must stay in UTF-8 or the accents come out wrong.
    const char* descricao;
};

// The GPS payment codes of the social-security institute's table, in ascending code order.
const CodigoGps kGps[] = {
    {1007, '7', "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1104, '7', "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1120, '7', "Contribuinte Individual - Recolhimento Mensal - Com dedução de 45% - NIT/PIS/PASEP"},
    {1147, '7', "Contribuinte Individual - Recolhimento Trimestral - Com dedução de 45% - NIT/PIS/PASEP"},
    {1201, '1', "Contribuinte Individual - Recolhimento Mensal - DEBCAD"},
    {1406, '7', "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1457, '7', "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1503, '7', "Segurado Especial - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1554, '7', "Segurado Especial - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1600, '7', "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP"},
    {1651, '7', "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP"},
    {1708, '7', "Recolhimento após vencimento - Reclamatória Trabalhista - NIT/PIS/PASEP"},
    {2003, '3', "Simples - CNPJ"},
    {2011, '3', "Simples - Reclamatória Trabalhista - CNPJ"},
    {2020, '3', "Simples - Contribuição retida sobre NF/Fatura da Prestadora de Serviço - CNPJ"},
    {2100, '3', "Empresas em Geral CNPJ"},
    {2119, '3', "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {2208, '6', "Empresas em Geral CEI"},
    {2216, '6', "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CEI"},
    {2305, '3', "Entidades Filantrópicas com isenção total ou parcial - CNPJ"},
    {2321, '6', "Entidades Filantrópicas com isenção total ou parcial - CEI"},
    {2402, '3', "Órgãos do Poder Público - CNPJ"},
    {2429, '6', "Órgãos do Poder Público - CEI"},
    {2437, '3', "Órgãos do Poder Público - Aquisição de produção rural de pessoa física - CNPJ"},
    {2445, '3', "Órgãos do Poder Público - Contribuição retida sobre NF/Fatura - CNPJ"},
    {2500, '3', "Receita bruta de espetáculos desportivos e contratos de patrocínio - CNPJ"},
    {2607, '3', "Comercialização da produção rural - CNPJ"},
    {2615, '3', "Comercialização da produção rural - Recolhimento exclusivo para o SENAR - CNPJ"},
    {2631, '3', "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"},
    {2640, '3', "Contribuição retida sobre NF/Fatura da Prestadora de Serviço - Órgão Público - CNPJ"},
    {2658, '6', "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CEI"},
    {2682, '6', "Contribuição retida sobre NF/Fatura da Prestadora de Serviço - Órgão Público - CEI"},
    {2704, '6', "Comercialização da produção rural - CEI"},
    {2712, '6', "Comercialização da produção rural - Recolhimento exclusivo para o SENAR - CEI"},
    {2801, '6', "Reclamatória Trabalhista - CEI"},
    {2810, '6', "Reclamatória Trabalhista - Recolhimento exclusivo para Outras Entidades - CEI"},
    {2909, '3', "Reclamatória Trabalhista - CNPJ"},
    {2917, '3', "Reclamatória Trabalhista - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {3000, '3', "Arrecadação Contribuição da Lei 8.870/94 - CNPJ"},
    {3107, '6', "Arrecadação Contribuição da Lei 8.870/94 - CEI"},
    {3204, '1', "Arrecadação Contribuição da Lei 8.870/94 - DEBCAD"},
    {4006, '1', "Pagamento de Parcelamento - DEBCAD"},
    {4103, '3', "Pagamento de Parcelamento - CNPJ"},
    {4200, '9', "Pagamento de Débito - Número do Título de Cobrança"},
    {4308, '9', "Pagamento de Débito - Parcelamento - Número do Título de Cobrança"},
    {4316, '3', "Pagamento de Parcelamento Especial - CNPJ"},
    {5037, '3', "Simples Nacional - Contribuição sobre NF/Fatura - CNPJ"},
    {5045, '3', "Simples Nacional - Reclamatória Trabalhista - CNPJ"},
    {5053, '3', "Simples Nacional - Comercialização da produção rural - CNPJ"},
    {5061, '3', "Simples Nacional - Recolhimento em geral - CNPJ"},
    {5088, '3', "Simples Nacional - Contribuição retida sobre NF/Fatura - CNPJ"},
    {5096, '3', "Simples Nacional - Outras Entidades - CNPJ"},
    {5100, '3', "Simples Nacional - Receita bruta de espetáculos desportivos - CNPJ"},
    {5118, '3', "Simples Nacional - Órgãos do Poder Público - CNPJ"},
    {5126, '3', "Simples Nacional - Entidades Filantrópicas - CNPJ"},
    {5134, '3', "Simples Nacional - Recolhimento exclusivo para Outras Entidades - CNPJ"},
    {6009, '2', "Produtor Rural Pessoa Física - Comercialização da Produção - Referência"},
    {6106, '2', "Produtor Rural Pessoa Física - Comercialização da Produção - SENAR - Referência"},
    {6203, '2', "Segurado Especial - Comercialização da Produção - Referência"},
    {6300, '2', "Segurado Especial - Comercialização da Produção - SENAR - Referência"},
    {6408, '3', "Recolhimento de Débito - CNPJ"},
    {6432, '6', "Recolhimento de Débito - CEI"},
    {6440, '1', "Recolhimento de Débito - DEBCAD"},
    {6459, '8', "Recolhimento de Débito - NB"},
    {6467, '7', "Recolhimento de Débito - NIT/PIS/PASEP"},
    {8001, '2', "Financiamento Dívida Ativa - Referência"},
    {8109, '2', "Parcelamento Dívida Ativa - Referência"},
    {8133, '2', "Parcelamento de Débito - Órgãos do Poder Público - Referência"},
    {8141, '2', "Parcelamento de Débito - Entidades Filantrópicas - Referência"},
    {8150, '2', "Parcelamento de Débito - Clubes de Futebol - Referência"},
    {8168, '2', "Parcelamento de Débito - Pessoa Física - Referência"},
    {8176, '2', "Parcelamento de Débito - Simples - Referência"},
    {8206, '2', "Parcelamento Especial de Débito - Referência"},
    {8257, '2', "Parcelamento de Débito - Outras Entidades - Referência"},
    {9008, '8', "Devolução de benefício pago indevidamente - NB"},
    {9016, '8', "Devolução de benefício pago indevidamente - Parcelamento - NB"},
};

} // namespace

// The reference points to a table that lives as long as the program, so a caller may keep it
// without copying. To add a bank, write its table function and its case here; CodigoDaForma then
// finds its captions without a change.
const std::vector<FormaLancamento>& FormasLancamento(int banco, bool cnab240) {
    // Returned for a bank with no list, so callers get an empty list to walk and need no null
    // check.
    static const Tabela nenhuma;
    switch (banco) {
    case 1:
        return brasil();
    case 33:
        return santander();
    case 237:
        // The flag matters for this bank alone; the other cases ignore it.
        return cnab240 ? bradescoCnab240() : bradescoPagfor();
    case 341:
        return itau();
    case 356:
        return real();
    case 399:
        return hsbc();
    case 409:
        return unibanco();
    case 745:
        return citibank();
    default:
        return nenhuma;
    }
}

// Gives the code of a caption under one bank and layout. For bank 237, "DOC/TED\t" gives 03 with
// the CNAB 240 flag on; with it off, the other table has no such caption and the result is empty.
QString CodigoDaForma(int banco, bool cnab240, const QString& descricao) {
    // The first exact match wins, so captions must stay unique within a table; a repeated one
    // would hide the code of the later row. A bank without a list has no rows, and the loop ends
    // at once.
    for (const FormaLancamento& f : FormasLancamento(banco, cnab240))
        if (f.descricao == descricao)
            return f.codigo;
    // An unknown caption and an unknown bank both end here with an empty code and no error, so the
    // caller has to test for it.
    return {};
}

// Builds a query that returns the GPS codes with their description and document type. The column
// names are quoted, so Oracle keeps their case and accents, and code that reads the result must
// use the same spelling.
QString SqlTipoDocUnb() {
    QStringList linhas;
    // The number fills %1 first; the two texts then go in together through one arg() call, so a
    // percent sign in a description is not taken for a marker. The first row becomes 1007
    // "Código", 'Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP' "Descrição", '7'
    // "Tipo documento" FROM DUAL.
    for (const CodigoGps& g : kGps)
        linhas << QStringLiteral("%1 \"Código\", %2 \"Descrição\", %3 \"Tipo documento\" FROM DUAL")
                      .arg(g.codigo)
                      .arg(literal(QString::fromUtf8(g.descricao)), literal(QString(QLatin1Char(g.tipo))));
    // The prefix supplies the SELECT of the first row and the separator that of each later one, so
    // three rows need two separators. The list must hold at least one row, or the statement would
    // end after its prefix. There is no ORDER BY, so a caller that depends on the order should
    // sort.
    return QStringLiteral(" SELECT /*PRG #6018 */ ") + linhas.join(QStringLiteral(" UNION ALL SELECT "));
}

// Same construction as SqlTipoDocUnb, with two columns.
QString SqlFilialCitiBank() {
    // Branch codes are strings, and are quoted in the query, so that 001 keeps its zeros; as a
    // number it would come back as 1.
    static const char* const filiais[][2] = {
        {"001", "SÃO PAULO"},    {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"},       {"006", "RECIFE"},
        {"007", "SALVADOR"},     {"008", "BRASILIA"},       {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"},
        {"011", "PORTO ALEGRE"}, {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    QStringList linhas;
    for (const auto& f : filiais)
        linhas << literal(QString::fromUtf8(f[0])) + QStringLiteral(" \"Código\", ") +
                      literal(QString::fromUtf8(f[1])) + QStringLiteral(" \"Filial\" FROM DUAL");
    // UNION ALL keeps the rows as they are, without the duplicate removal, and the sorting that
    // may come with it, of a plain UNION.
    return QStringLiteral(" SELECT /*PRG #6018 */ ") + linhas.join(QStringLiteral(" UNION ALL SELECT "));
}

QString SqlBoleto() {
    // Eight spaces of padding between the columns; they change the text of the statement but not
    // its result.
    const QString oito(8, QLatin1Char(' '));
    // The markers stand inside quotes, so Oracle reads them as text and not as comments, whereas
    // the PRG mark outside the quotes is a comment. Code that puts a value in place of a marker
    // must keep the surrounding quotes and double the quotes within the value, because literal()
    // has already run by then.
    return QStringLiteral(" SELECT /*PRG #6018 */ ") + literal(QStringLiteral("/*DESCRICAO_CAMPO*/")) +
           QStringLiteral(" DESCRICAO_CAMPO, ") + oito + literal(QStringLiteral("/*VALOR_CAMPO*/")) +
           QStringLiteral(" VALOR_CAMPO, ") + oito + literal(QStringLiteral("/*NOME_CAMPO*/")) +
           QStringLiteral(" NOME_CAMPO ") + QStringLiteral("   FROM DUAL ");
}

} // namespace banking

#include "banking/boleto/DadosParaJSON.h"

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Numbers.h"

namespace boleto {

using nlohmann::ordered_json;

namespace {

std::string Utf8(const QString& s) {
    return s.toStdString();
}

// Builds the map from a table of plain literals, so adding or moving a row in the table changes
// the JSON's keys or their order. Some rows name a column spelled like its key (TituloDocEspecie,
// for one): the dataset must offer a column of that name, or the key goes out as an empty text.
MapaCampos MontaMapaBoleto() {
    using T = TJSONTipoCampo;
    // Entries without a column are always sent as empty texts.
    const struct {
        const char* coluna;
        const char* chave;
        T tipo;
    } linhas[] = {
        {"LOCAL_PAGAMENTO", "TituloLocalPagamento", T::tpString},
        {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", T::tpString},
        {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", T::tpString},
        {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", T::tpString},
        {"CODIGO_BANCO", "CedenteContaCodigoBanco", T::tpString},
        {"CNPJ_CLIENTE", "SacadoCPFCNPJ", T::tpString},
        {"EMAIL_FINANCEIRO", "SacadoEmail", T::tpString},
        {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", T::tpString},
        {"BAIRRO", "SacadoEnderecoBairro", T::tpString},
        {"CEP", "SacadoEnderecoCep", T::tpString},
        {"CIDADE", "SacadoEnderecoCidade", T::tpString},
        {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", T::tpString},
        {"ENDERECO", "SacadoEnderecoLogradouro", T::tpString},
        {"SacadoEnderecoPais", "SacadoEnderecoPais", T::tpString},
        {"UF", "SacadoEnderecoUf", T::tpString},
        {"NOME_CLIENTE", "SacadoNome", T::tpString},
        {"SacadoTelefone", "SacadoTelefone", T::tpString},
        {"SacadoCelular", "SacadoCelular", T::tpString},
        {"DATA_EMISSAO", "TituloDataEmissao", T::tpString},
        {"DATA_VENCIMENTO", "TituloDataVencimento", T::tpString},
        {"NUMERO_TITULO_BANCO", "TituloNossoNumero", T::tpString},
        {"NUMERO_TITULO", "TituloNumeroDocumento", T::tpString},
        {"VALOR", "TituloValor", T::tpMoney},
        {"ACEITE_COBRANCA", "TituloAceite", T::tpString},
        {"TituloDocEspecie", "TituloDocEspecie", T::tpString},
        {"", "TituloCodDesconto", T::tpString},
        {"DATA_DESCONTO", "TituloDataDesconto", T::tpString},
        {"DESCONTO", "TituloValorDescontoTaxa", T::tpString},
        {"", "TituloCodDesconto2", T::tpString},
        {"", "TituloDataDesconto2", T::tpString},
        {"", "TituloValorDescontoTaxa2", T::tpString},
        {"", "TituloCodigoJuros", T::tpString},
        {"", "TituloDataJuros", T::tpString},
        {"", "TituloValorJuros", T::tpString},
        {"TituloCodigoMulta", "TituloCodigoMulta", T::tpString},
        {"TituloDataMulta", "TituloDataMulta", T::tpString},
        {"MULTA", "TituloValorMultaTaxa", T::tpString},
        {"TituloCodProtesto", "TituloCodProtesto", T::tpString},
        {"DIAS_PROTESTO", "TituloPrazoProtesto", T::tpString},
        {"", "TituloCodBaixaDevolucao", T::tpString},
        {"", "TituloPrazoBaixa", T::tpString},
        {"", "TituloSacadorAvalista", T::tpString},
        {"", "TituloSacadorAvalistaEndereco", T::tpString},
        {"", "TituloSacadorAvalistaCidade", T::tpString},
        {"", "TituloSacadorAvalistaCEP", T::tpString},
        {"", "TituloSacadorAvalistaUF", T::tpString},
        {"", "TituloInscricaoSacadorAvalista", T::tpString},
        {"", "TituloEmissaoBoleto", T::tpString},
        {"", "TituloCategoria", T::tpString},
        {"", "TituloPostagemBoleto", T::tpString},
        {"", "TituloCodEmissaoBloqueto", T::tpString},
        {"", "TituloOutrosAcrescimos", T::tpString},
        {"", "TituloInformacoesAdicionais", T::tpString},
        {"", "TituloInstrucoes", T::tpString},
        {"", "TituloParcela", T::tpString},
        {"", "TituloVariacaoCarteira", T::tpString},
        {"", "TituloCodigoReferencia", T::tpString},
        {"", "TituloTipoCobranca", T::tpString},
    };
    MapaCampos mapa;
    // Reserved from the table's own size, so the count follows the table when rows are added.
    mapa.reserve(std::size(linhas));
    for (const auto& l : linhas)
        mapa.emplace_back(QString::fromLatin1(l.coluna), QString::fromLatin1(l.chave), l.tipo);
    return mapa;
}

// The JSON type follows the C++ type returned: text, Boolean, null or number. The default branch
// takes tpNumeric, tpInteger and tpMoney.
ordered_json Ausente(TJSONTipoCampo tipo) {
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return "";
    case TJSONTipoCampo::tpBoolean:
        return false;
    case TJSONTipoCampo::tpDate:
    case TJSONTipoCampo::tpDateTime:
        return nullptr;
    default:
        return 0;
    }
}

ordered_json Data(const db::Field& f, const QString& formato) {
    // The blank test comes first, so a column without a date gives null and is never formatted as
    // a date.
    if (f.DisplayText().trimmed().isEmpty())
        return nullptr;
    // These are Qt patterns, where MM is the month and mm the minutes: 5 March 2024 at
    // 14:07:09.005 gives "05-03-2024" or "05-03-2024T14:07:09.005", by the pattern passed in.
    return Utf8(f.AsDateTime().toString(formato));
}

std::string Dinheiro(const db::Field& f) {
    bool ok = false;
    // Reads the text as displayed, so the column's display format must stay one that the Brazilian
    // reader accepts. A display text of "1234,5" is sent as "1.234,50".
    const core::Decimal valor = text::StrToDecimalBR(f.DisplayText(), &ok);
    if (!ok)
        throw core::Exception(QStringLiteral("O valor da coluna %1 não é um número: '%2'.")
                                  .arg(f.FieldName(), f.DisplayText()));
    return Utf8(text::FormatFloat(QStringLiteral("#,##0.00"), valor));
}

} // namespace

const MapaCampos& MapaCamposBoleto() {
    // A function-local static: the first call builds it, even with several threads calling, and
    // the returned reference stays valid until the program ends.
    static const MapaCampos mapa = MontaMapaBoleto();
    return mapa;
}

const MapaCampos& MapaCamposImpressao() {
    static const MapaCampos mapa{{QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"),
                                  QStringLiteral("TipoImpressao"), TJSONTipoCampo::tpInteger}};
    return mapa;
}

void AdicionaCampo(ordered_json& objeto, const db::DataSet& ds, const TDeDadosParaJSON& entrada,
                   bool boleto) {
    const std::string chave = Utf8(entrada.NomeColunaAPI());
    // A null pointer stands for both cases, an entry without a column and a name the dataset
    // lacks, so one branch below answers them.
    const db::Field* f =
        entrada.NomeColunaDataSet().isEmpty() ? nullptr : ds.FindField(entrada.NomeColunaDataSet());
    if (!f) {
        // Assigning through the key appends it when new and overwrites it in place when present,
        // so writing a key twice keeps its first position with the later value.
        objeto[chave] = Ausente(entrada.TipoDoCampoJSON());
        return;
    }
    switch (entrada.TipoDoCampoJSON()) {
    case TJSONTipoCampo::tpString: {
        QString texto = f->DisplayText();
        // Only the capital letter is replaced: "PARANÁ" becomes "PARANA", while "Paraná" stays as
        // it is. Other accented letters and other field types are untouched.
        if (boleto)
            texto.replace(u'Á', u'A');
        objeto[chave] = Utf8(texto);
        return;
    }
    case TJSONTipoCampo::tpNumeric:
        // The assignments sit inside the type tests because merely naming objeto[chave] would
        // create the key; a column of another type must leave it out.
        if (f->DataType() == db::FieldType::Float)
            objeto[chave] = f->AsFloat();
        else if (f->DataType() == db::FieldType::Integer || f->DataType() == db::FieldType::LargeInt)
            objeto[chave] = f->AsLargeInt();
        return;
    case TJSONTipoCampo::tpInteger:
        objeto[chave] = f->AsLargeInt();
        return;
    case TJSONTipoCampo::tpBoolean:
        objeto[chave] = f->AsBoolean();
        return;
    case TJSONTipoCampo::tpDate:
        objeto[chave] = Data(*f, QStringLiteral("dd-MM-yyyy"));
        return;
    case TJSONTipoCampo::tpDateTime:
        objeto[chave] = Data(*f, QStringLiteral("dd-MM-yyyy'T'HH:mm:ss.zzz"));
        return;
    case TJSONTipoCampo::tpMoney:
        objeto[chave] = Dinheiro(*f);
        return;
    }
}

ordered_json ObjetoDoMapa(const db::DataSet& ds, const MapaCampos& mapa, bool boleto) {
    // Starts as an explicit object, so an empty map gives {} and not null.
    ordered_json objeto = ordered_json::object();
    for (const TDeDadosParaJSON& e : mapa)
        AdicionaCampo(objeto, ds, e, boleto);
    return objeto;
}

} // namespace boleto

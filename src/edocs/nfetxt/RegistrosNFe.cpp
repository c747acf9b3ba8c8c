/*
 * Turns the current row of a document's header dataset, with its item, reference and title rows,
 * into bar-delimited records, then wraps, names and saves the resulting text. MontaRegistrosNFe
 * drives the first part: it appends records to one Escritor in layout order, calling the group
 * helpers where their records belong. The helpers choose each field list by tax code, while
 * several tags come from columns of the same row. Iterated datasets are left at their end, because
 * their cursors are shared with the caller. The remaining functions work on finished text: one
 * adds a header for a stored document, one encodes a file of several, one builds its name and one
 * writes it to disk.
 */
#include "edocs/nfetxt/RegistrosNFe.h"

#include "framework/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QSaveFile>

#include <initializer_list>

namespace edocs {

namespace {

// A lone carriage return, with no line feed, ends each record and also the header line of the
// stored text and of the file.
const QChar kFimRegistro = u'\r';

// Writes the records of one document from the current rows of its datasets.
class Escritor {
public:
    // Grows by appending only, so the order of calls is the order of records in the output.
    QString texto;

    // The record `tag` with the values of the columns `campos` of `d`'s current row.
    void registro(const QString& tag, const db::DataSet& d, std::initializer_list<const char*> campos) {
        // Each value is followed by its own bar, so an empty column still holds its position. Tag
        // C02 with the value 123 becomes "C02|123|" and the carriage return; with an empty value
        // it becomes "C02||".
        texto += tag;
        texto += u'|';
        for (const char* c : campos) {
            texto += valor(d, c);
            texto += u'|';
        }
        texto += kFimRegistro;
    }
    // A record whose fields are given as they stand.
    void registroDe(const QString& tag, std::initializer_list<QString> valores) {
        // An empty list leaves just the tag and one bar, such as "M|", which is how the
        // group-opening records are written.
        texto += tag;
        texto += u'|';
        for (const QString& v : valores) {
            texto += v;
            texto += u'|';
        }
        texto += kFimRegistro;
    }

    // Reads whatever row the dataset stands on; moving the cursor is left to the callers.
    static QString valor(const db::DataSet& d, const char* campo) {
        return d.FieldByName(QString::fromLatin1(campo)).AsString();
    }
};

// The numeric value of a situation code ("07" is 7); -1 for a text that is no number.
int numeroCst(const QString& cst) {
    // Conversion is decimal, so a leading zero does not mean octal, and surrounding blanks are
    // dropped first. The -1 keeps an empty text apart from code 0, which is a real case for IPI.
    bool ok = false;
    const int n = cst.trimmed().toInt(&ok);
    return ok ? n : -1;
}

void grupoIcms(Escritor& e, const db::DataSet& item) {
    // The tag comes from TAG_N but the field list is chosen from CST below, so the two columns
    // have to agree for a record to be well formed.
    const QString tag = QStringLiteral("N") + Escritor::valor(item, "TAG_N");
    const QString cst = Escritor::valor(item, "CST");
    const int n = numeroCst(cst);
    // Most codes are compared as exact text, whereas 40, 41 and 50 are compared by number. The
    // code "00" therefore has to arrive as exactly those two characters to get the base, rate and
    // value fields.
    if (cst == u"00")
        e.registro(tag, item, {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS"});
    else if (cst == u"10")
        e.registro(tag, item,
                   {"orig", "CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST",
                    "pICMSST", "vICMSST"});
    else if (cst == u"20")
        e.registro(tag, item, {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    else if (cst == u"30")
        e.registro(tag, item,
                   {"orig", "CST", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"});
    else if (n == 40 || n == 41 || n == 50)
        e.registro(tag, item, {"orig", "CST"});
    else if (cst == u"51")
        e.registro(tag, item, {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"});
    else if (cst == u"60")
        e.registro(tag, item, {"orig", "CST", "vBCST", "vICMSST"});
    else if (cst == u"70" || cst == u"90")
        e.registro(tag, item,
                   {"orig", "CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast",
                    "pRedBCST", "vBCST", "pICMSST", "vICMSST"});
    else
        // A code the layout does not list: the source gives it the tag of the not-taxed group
        // (N06), whose fields are the origin and the code.
        e.registro(tag, item, {"orig", "CST"});
}

// The PIS (or COFINS) group: `c` names the columns of the one or the other.
struct ColunasContribuicao {
    // The first seven members are dataset column names; prefixo and outras are literal tag text.
    // Initialisers are positional, so a new member must be added at the same place in kPis and
    // kCofins.
    const char* tag;
    const char* cst;
    const char* base;
    const char* aliquota;
    const char* valor;
    const char* quantidade;
    const char* valorUnidade;
    const char* prefixo; // "Q" or "S"
    const char* outras;  // the record of CST 99's base: "Q07" or "S07"
};

void grupoContribuicao(Escritor& e, const db::DataSet& item, const ColunasContribuicao& c) {
    const QString tag = QString::fromLatin1(c.prefixo) + Escritor::valor(item, c.tag);
    const int n = numeroCst(Escritor::valor(item, c.cst));
    // Codes 1 and 2 write base and percentage rate, while code 3 writes quantity and value per
    // unit. The order of the columns in each list is the field order of the record.
    if (n == 1 || n == 2)
        e.registro(tag, item, {c.cst, c.base, c.aliquota, c.valor});
    else if (n == 3)
        e.registro(tag, item, {c.cst, c.quantidade, c.valorUnidade, c.valor});
    else if (n == 99) {
        // Code 99 is the one case with two records: the code and value go first under the row's
        // tag, then base and rate under Q07 or S07.
        e.registro(tag, item, {c.cst, c.valor});
        e.registro(QString::fromLatin1(c.outras), item, {c.base, c.aliquota});
    } else
        // 4, 6 to 9, and any code the layout does not list (the source gives those the tag 04, the
        // not-taxed group): the code alone.
        e.registro(tag, item, {c.cst});
}

const ColunasContribuicao kPis{"TAG_Q",   "CST_PIS",   "vBC_PIS", "pPIS", "vPIS",
                               "qBCProd", "vAliqProd", "Q",       "Q07"};
const ColunasContribuicao kCofins{"TAG_S",          "CST_CONFINS",      "vBC_COFINS", "pCOFINS", "vCOFINS",
                                  "qBCProd_COFINS", "vAliqProd_COFINS", "S",          "S07"};

// Writes one item from the current row, without moving the cursor. Records come out in the order
// H, I, M, N, the ICMS group, O when asked for, Q with PIS, R when due, and S with COFINS.
void grupoItem(Escritor& e, const db::DataSet& item) {
    e.registro(QStringLiteral("H"), item, {"nItem", "infAdProd"});
    e.registro(QStringLiteral("I"), item,
               {"cProd", "cEAN", "xProd", "NCM", "EX_TIPI", "genero", "CFOP", "uCom", "qCom", "vUnCom",
                "vProd", "cEANtrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg", "vDesc"});
    e.registroDe(QStringLiteral("M"), {});
    e.registroDe(QStringLiteral("N"), {});
    grupoIcms(e, item);
    // The whole IPI block depends on this exact text; any other value leaves out every O record of
    // the item.
    if (Escritor::valor(item, "CRIA_TAG_O") == u"SIM") {
        e.registro(QStringLiteral("O"), item, {"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq"});
        const QString tagIpi = QStringLiteral("O") + Escritor::valor(item, "TAG_O07_O08");
        const int cstIpi = numeroCst(Escritor::valor(item, "CST_IPI"));
        // Code "00" counts as taxed because it parses to 0. An empty code parses to -1, so it
        // falls to the branch that writes the code alone.
        const bool tributado = cstIpi == 0 || cstIpi == 49 || cstIpi == 50 || cstIpi == 99;
        if (tributado) {
            e.registro(tagIpi, item, {"CST_IPI", "vIPI"});
            e.registro(QStringLiteral("O10"), item, {"vBCIPI", "pIPI"});
        } else
            e.registro(tagIpi, item, {"CST_IPI"});
    }
    e.registroDe(QStringLiteral("Q"), {});
    grupoContribuicao(e, item, kPis);
    // PIS code 7 omits both R records. A code that is no number gives -1 and so keeps them.
    if (numeroCst(Escritor::valor(item, kPis.cst)) != 7) {
        e.registro(QStringLiteral("R"), item, {"vPIS"});
        e.registro(QStringLiteral("R02"), item, {"vBC_PIS", "pPIS"});
    }
    e.registroDe(QStringLiteral("S"), {});
    grupoContribuicao(e, item, kCofins);
}

bool temReferenciadas(const QString& origem) {
    return origem == u"A" || origem == u"DE" || origem == u"DS";
}

// The referenced documents' records (B13 with a key, B14 without) and the introduction they add
// to the observation text.
QString referenciadas(Escritor& e, const DocumentoNFe& d) {
    // Rewinds first, so the result does not depend on where the caller left the cursor.
    db::DataSet& r = *d.referenciadas;
    QString introducao;
    bool primeira = true;
    for (r.First(); !r.Eof(); r.Next()) {
        if (!Escritor::valor(r, "refNFe").trimmed().isEmpty())
            e.registro(QStringLiteral("B13"), r, {"refNFe"});
        else
            e.registro(QStringLiteral("B14"), r, {"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"});
        // The opening phrase is chosen from the first row alone and assigned before any
        // observation is appended, since a later assignment would erase the text gathered so far.
        if (primeira) {
            primeira = false;
            const QString tipo = Escritor::valor(r, "TIPO");
            if (d.origem == u"DS")
                introducao = QStringLiteral("Entrada devolução referente a:");
            else if (d.origem == u"A" && tipo == u"D")
                introducao = QStringLiteral("Saída devolução referente a:");
            else if (tipo == u"C")
                introducao = QStringLiteral("Nota Complementar referente a:");
        }
        // Observations are joined with no separator: origin DS with rows "12 " and "15" yields the
        // opening phrase followed by "12 15". Origin DE contributes no row observations, only the
        // phrase when its first row has TIPO "C".
        if (d.origem == u"DS" || d.origem == u"A")
            introducao += Escritor::valor(r, "observacao");
    }
    return introducao;
}

} // namespace

// The header and item datasets must be present, as they are dereferenced unchecked; references and
// titles may be null. The header must already stand on the document's row, because it is never
// repositioned here.
TextoDocumentoNFe MontaRegistrosNFe(const DocumentoNFe& d) {
    const db::DataSet& nf = *d.nf;
    Escritor e;
    TextoDocumentoNFe resultado;
    QString observacao = d.observacao;

    e.registro(QStringLiteral("A"), nf, {"versao", "id"});
    // Written field by field because the document number comes from d.numero, not from the
    // dataset.
    e.registroDe(QStringLiteral("B"),
                 {Escritor::valor(nf, "cUF"), Escritor::valor(nf, "cNF"), Escritor::valor(nf, "natOp"),
                  Escritor::valor(nf, "indPag"), Escritor::valor(nf, "mod"), Escritor::valor(nf, "serie"),
                  QString::number(d.numero), Escritor::valor(nf, "dEmi"), Escritor::valor(nf, "dSaiEnt"),
                  Escritor::valor(nf, "tpNF"), Escritor::valor(nf, "cMunFG"), Escritor::valor(nf, "tpImp"),
                  Escritor::valor(nf, "tpEmis"), Escritor::valor(nf, "cDV"), Escritor::valor(nf, "tpAmb"),
                  Escritor::valor(nf, "finNFe"), Escritor::valor(nf, "procEmi"),
                  Escritor::valor(nf, "verProc")});
    // Runs between B and C so that B13 and B14 land there, and before Z, which uses the extended
    // observation. The outer trim removes the joining blank when either part is empty, and the cut
    // applies to the joined text.
    if (temReferenciadas(d.origem) && d.referenciadas) {
        const QString introducao = referenciadas(e, d);
        observacao =
            (observacao.trimmed() + u' ' + introducao.trimmed()).trimmed().left(kTamanhoObservacaoNFe);
    }
    e.registro(QStringLiteral("C"), nf, {"xNome", "xFant", "IE", "IEST", "IM", "CNAE"});
    e.registro(QStringLiteral("C02"), nf, {"CNPJ"});
    e.registro(QStringLiteral("C05"), nf,
               {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"});
    e.registro(QStringLiteral("E"), nf, {"xNomedest", "IEdest", "ISUF"});
    // TAG_E02_03 supplies the rest of the tag, so the row itself decides which recipient id record
    // is written.
    e.registro(QStringLiteral("E") + Escritor::valor(nf, "TAG_E02_03"), nf, {"CNPJdest"});
    e.registro(QStringLiteral("E05"), nf,
               {"xLgrdest", "nrodest", "xCpldest", "xBairrodest", "cMundest", "xMundest", "UFdest", "CEPdest",
                "cPaisdest", "xPaisdest", "fonedest"});
    if (d.origem == u"F" && !Escritor::valor(nf, "sequencial_local_entrega").isEmpty())
        e.registro(
            QStringLiteral("G"), nf,
            {"CNPJentr", "xLgrentr", "nroentr", "xCplentr", "xBairroentr", "cMunentr", "xMunentr", "UFentr"});
    for (d.itens->First(); !d.itens->Eof(); d.itens->Next())
        grupoItem(e, *d.itens);
    e.registroDe(QStringLiteral("W"), {});
    e.registro(QStringLiteral("W02"), nf,
               {"vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI",
                "vPIS", "vCOFINS", "vOutro", "vNF"});
    e.registro(QStringLiteral("X"), nf, {"modFrete"});
    const QString ieTransportadora = Escritor::valor(nf, "IE_TRANS");
    // The exact text ISENTO is replaced by one blank, so the field is neither that word nor empty.
    e.registroDe(QStringLiteral("X03"),
                 {Escritor::valor(nf, "xNome_TRANS"),
                  ieTransportadora == u"ISENTO" ? QStringLiteral(" ") : ieTransportadora,
                  Escritor::valor(nf, "xEnder_TRANS"), Escritor::valor(nf, "UF_TRANS"),
                  Escritor::valor(nf, "xMun_TRANS")});
    // The column holds the tag and the tax id already: "X04|" + CNPJ or "X05|" + CPF.
    e.texto += Escritor::valor(nf, "CPF_CNPJ_TRANS") + u'|' + kFimRegistro;
    e.registro(QStringLiteral("X18"), nf, {"placa", "UF_placa", "RNTC"});
    e.registro(QStringLiteral("X26"), nf, {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"});
    // Seal and romaneio exist for origin F only. The romaneio is returned beside the text, not
    // written into it, and stays empty for other origins.
    if (d.origem == u"F") {
        e.registro(QStringLiteral("X33"), nf, {"nLacre"});
        resultado.romaneio = QStringLiteral("(Romaneio_") + Escritor::valor(nf, "SEQUENCIAL_ROMANEIO") + u')';
    }
    if ((d.origem == u"F" || d.origem == u"A") && d.titulos) {
        db::DataSet& t = *d.titulos;
        e.registroDe(QStringLiteral("Y"), {});
        t.First();
        // With no titles, Y02 is still written with four empty fields, "Y02|||||", and no Y07
        // follows.
        if (t.IsEmpty())
            e.registroDe(QStringLiteral("Y02"), {QString(), QString(), QString(), QString()});
        else
            e.registro(QStringLiteral("Y02"), t, {"NFAT", "VOrig", "VDesc", "VLiq"});
        // There is no rewind after Y02, and none is needed: the cursor is still on the first row,
        // so that row supplies both Y02 and the first Y07. Three titles give one Y02 and three
        // Y07.
        for (; !t.Eof(); t.Next())
            e.registro(QStringLiteral("Y07"), t, {"NDup", "DVenc", "VDup"});
    }
    // The observation follows infCpl directly, with no blank added between them.
    e.registroDe(QStringLiteral("Z"),
                 {Escritor::valor(nf, "infAdFisco"), Escritor::valor(nf, "infCpl") + observacao});
    // Applied once to the complete text, so the fixed introductions pass through it as well as the
    // column values.
    resultado.texto = xelpa::TiraAcentos(e.texto);
    return resultado;
}

// Gives a single document the same header form as a file, with a count of 1.
QString TextoArmazenadoNFe(const QString& textoDocumento) {
    return QStringLiteral("NOTA FISCAL|1|") + kFimRegistro + textoDocumento;
}

// The texts passed in must not carry a header of their own, and the count is written as given,
// without being compared with them.
QByteArray ConteudoArquivoNFe(int quantidade, const QString& textos) {
    return text::ToWindows1252(QStringLiteral("NOTA FISCAL|") + QString::number(quantidade) + u'|' +
                                 kFimRegistro + textos);
}

// Numbers 10 to 12, user ana and romaneio "(Romaneio_7)" give "NFe_10-12_ana_", fourteen digits of
// date and time, then "(Romaneio_7).txt". The time goes down to the second, so the same range and
// user within one second produce the same name.
QString NomeArquivoNFe(qint64 menor, qint64 maior, const QString& usuario, const QDateTime& quando,
                       const QString& romaneio) {
    // Drops the characters Windows refuses in file names. Both slashes are among them, so neither
    // the user nor the romaneio can add a folder level to the path.
    const auto limpo = [](QString s) {
        for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
            s.remove(c);
        return s;
    };
    return QStringLiteral("NFe_") + QString::number(menor) + u'-' + QString::number(maior) + u'_' +
           limpo(usuario) + u'_' + quando.toString(QStringLiteral("ddMMyyyyHHmmss")) + limpo(romaneio) +
           QStringLiteral(".txt");
}

QString GravaArquivoNFe(const QString& pasta, const QString& nome, const QByteArray& conteudo) {
    // "D:\notas\" becomes "D:\notas" before the slash and name are added. The size test in the
    // loop keeps a folder that is just one separator from becoming empty.
    QString base = pasta;
    // A folder given with its closing separator is joined as one without it.
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    const QString caminho = base + u'/' + nome;
    QSaveFile arquivo(caminho);
    // The file is written beside its place and moved there once complete.
    arquivo.setDirectWriteFallback(false);
    // With the fallback off, opening fails when no temporary file can be created in the folder.
    // That failure carries the system's text alone; the later ones also name the file and folder.
    if (!arquivo.open(QIODevice::WriteOnly))
        throw core::Exception(arquivo.errorString());
    // Builds the exception without throwing it, so each caller can take the reason at the right
    // moment.
    const auto falha = [&](const QString& motivo) {
        return core::Exception(QStringLiteral(" - Erro ao salvar o arquivo: ") + nome + u'\r' +
                               QStringLiteral("Verifique se o caminho ") + pasta +
                               QStringLiteral(" está acessível.") + u'\r' + motivo);
    };
    // A short write counts as a failure, as does the -1 of an error.
    if (arquivo.write(conteudo) != conteudo.size()) {
        // Read before cancelling, because cancelWriting replaces the error text with its own.
        const QString motivo = arquivo.errorString();
        arquivo.cancelWriting();
        throw falha(motivo);
    }
    // Until this succeeds, a file already at that path keeps its old content; success replaces it.
    if (!arquivo.commit())
        throw falha(arquivo.errorString());
    return caminho;
}

} // namespace edocs

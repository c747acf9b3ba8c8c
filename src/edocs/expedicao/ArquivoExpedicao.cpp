/*
 * Turns an invoice's expedition data into a text, CSV or JSON file shaped by the customer's
 * layout, then queues that file as e-mail notifications. The send checks each invoice's customer
 * preference, loads the layout fields, builds a SELECT from them and passes the rows to the line
 * builders. Dataset column i is paired with layout entry i by position, so the query and the field
 * list must come from the same layout in the same order. The layout title travels as the column
 * alias and picks the formatting rule. While columns are being formatted, a context text names the
 * current one, so a failure can be logged with it.
 */
#include "edocs/expedicao/ArquivoExpedicao.h"

#include "framework/U_Notify.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/SqlName.h"
#include "platform/text/Format.h"
#include "platform/text/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <nlohmann/json.hpp>

namespace edocs::expedicao {

namespace {

const QString kTextoFixo = QStringLiteral("Texto Fixo");
const QString kZeros = QStringLiteral("Zeros");
const QString kData = QStringLiteral("Data");
const QString kCrLf = QStringLiteral("\r\n");
// The same process number is written as a literal in the sender query of
// NotificarArquivoExpedicao, so the two must change together.
constexpr core::Chave kProcessoExpedicao(7);

bool EhTextoFixo(const QString& titulo) {
    return titulo.startsWith(kTextoFixo);
}
// Matches anywhere in the title and in any case, while the fixed-text, zeros and date tests are
// case-sensitive prefixes. A title such as "Data Hora" passes two tests, so the order of the
// branches in the callers decides.
bool EhHora(const QString& titulo) {
    return titulo.toUpper().contains(QStringLiteral("HORA"));
}
// A mask that begins with 0 or 9 is taken as a number mask; with any other start, RegraPreenchida
// uses only the mask's length.
bool ComecaPorDigitoMascara(const QString& mascara) {
    return mascara.startsWith(QLatin1Char('0')) || mascara.startsWith(QLatin1Char('9'));
}

// A text in the system's short date format (d/m/yyyy), nothing after it.
bool LeData(const QString& texto, QDate& data) {
    static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return false;
    // The pattern lets impossible days through: 31/02/2024 matches, but gives an invalid QDate and
    // is refused by the return below. A text with a time after the date does not match at all.
    data = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return data.isValid();
}

bool EhNumero(const db::Field& f) {
    return f.IsNumeric();
}

QString ValorTexto(const db::Field& f) {
    return f.IsNull() ? QString() : f.AsString();
}

// A field's value as the database reads a number: the exact text of a numeric column, the text
// of any other (empty reads 0).
QString ValorNumerico(const db::Field& f) {
    if (f.IsNull())
        return QString();
    // BCD columns keep their own text because a detour through double could change their digits.
    // Floating columns are written with 15 significant digits, which hides binary noise: 0.1 + 0.2
    // becomes 0.3.
    if (f.DataType() == db::FieldType::BCD)
        return f.AsString();
    if (f.IsNumeric())
        return QString::number(f.AsFloat(), 'g', 15);
    return f.AsString().trimmed();
}

// The date rewriting, then the edit mask: what every padded or delimited value goes through.
QString ReescreveData(const QString& valor, const QString& mascara, const QString& titulo, bool comMascara) {
    // A value that reads as a date is written with the mask as a date format, whatever its title,
    // and never reaches the edit mask. The edit mask needs a 9 in the mask and a title that is not
    // fixed text. For example, "12" under "9990" comes out as "12" followed by two blanks.
    QDate data;
    if (LeData(valor, data))
        return text::FormatDateTime(mascara, QDateTime(data, QTime(0, 0)));
    if (comMascara && mascara.contains(QLatin1Char('9')) && !EhTextoFixo(titulo))
        return FormatMaskText(mascara, valor);
    return valor;
}

// A null under a mask starting with 9 gives one blank, which survives only in format F, since the
// other text formats trim their values. Under other masks a null gives an empty text.
QString RegraNumero(const db::Field& f, const QString& mascara) {
    if (f.IsNull() && mascara.startsWith(QLatin1Char('9')))
        return QStringLiteral(" ");
    return FormataNumeroMascara(mascara, f.IsNull() ? QVariant() : QVariant(ValorNumerico(f)));
}

// Every column of "F", the first of "P" and "I" (and every column of "E").
QString RegraPreenchida(const db::Field& f, const QString& mascara, const QString& titulo) {
    QString valor;
    if (EhTextoFixo(titulo))
        valor = mascara;
    else if (titulo.startsWith(kData))
        valor = ValorTexto(f);
    else if (EhHora(titulo))
        valor = FormataDataMascara(ValorTexto(f), mascara);
    else if (!ComecaPorDigitoMascara(mascara))
        valor = CompletarComEspacos(mascara, ValorTexto(f));
    else
        valor = FormataNumeroMascara(mascara, f.IsNull() ? QStringLiteral("0") : ValorNumerico(f));
    return ReescreveData(valor, mascara, titulo, true);
}

QString RegraDelimitada(const db::Field& f, const QString& mascara, const QString& titulo, QChar formato) {
    QString valor;
    // This flag does two things. Outside format T the time rule is tested before the "Zeros" rule,
    // and the edit mask is applied at the end; in T "Zeros" wins over "HORA" and no edit mask is
    // used.
    const bool horaAntes = formato != QLatin1Char('T');
    if (EhTextoFixo(titulo)) {
        valor = mascara;
        // The format's own separator inside a fixed text is turned into a blank, otherwise it
        // would split the column in two.
        if (formato == QLatin1Char('P'))
            valor.replace(QLatin1Char(';'), QLatin1Char(' '));
        else if (formato == QLatin1Char('I'))
            valor.replace(QLatin1Char('|'), QLatin1Char(' '));
    } else if (horaAntes && EhHora(titulo))
        valor = FormataDataMascara(ValorTexto(f), mascara);
    else if (titulo.startsWith(kZeros))
        valor = mascara;
    else if (!horaAntes && EhHora(titulo))
        valor = FormataDataMascara(ValorTexto(f), mascara);
    else
        valor = ValorTexto(f).replace(QLatin1Char(','), QLatin1Char('.'));
    return ReescreveData(valor, mascara, titulo, horaAntes);
}

QString LinhaTexto(db::DataSet& dados, QChar formato, const std::vector<CampoLayout>& campos,
                   QString& contexto) {
    QString linha;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const db::Field& f = dados.Fields(i);
        const QString titulo = f.FieldName();
        // Set before the column is formatted, so that when a rule raises, the caller's log line
        // names the column at fault. The position shown counts from 1.
        contexto = QString::number(i + 1) + QStringLiteral(" - ") + titulo;
        const QString mascara = campos.at(std::size_t(i)).formato;
        // Fixed width joins the values as they are, with no trimming and no separator, because the
        // blanks are part of the layout.
        if (formato == QLatin1Char('F')) {
            linha += EhNumero(f) ? RegraNumero(f, mascara) : RegraPreenchida(f, mascara, titulo);
            continue;
        }
        QString valor;
        if (EhNumero(f))
            valor = RegraNumero(f, mascara);
        else if (i == 0 && formato != QLatin1Char('T'))
            valor = RegraPreenchida(f, mascara, titulo);
        else
            valor = RegraDelimitada(f, mascara, titulo, formato);
        valor = valor.trimmed();
        // In T the comma is the separator, so commas left inside the later columns become points:
        // 12,50 is written as 12.50.
        if (formato == QLatin1Char('T')) {
            if (i > 0)
                linha += QLatin1Char(',') + valor.replace(QLatin1Char(','), QLatin1Char('.'));
            else
                linha += valor;
        } else {
            // The separator goes in front of each column but the first, so a line never ends with
            // one.
            linha +=
                i > 0 ? formato == QLatin1Char('P') ? QStringLiteral(";") : QStringLiteral("|") : QString();
            linha += valor;
        }
    }
    return linha;
}

QString LinhaCsv(db::DataSet& dados, const std::vector<CampoLayout>& campos, QString& contexto) {
    QStringList valores;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const db::Field& f = dados.Fields(i);
        const QString titulo = f.FieldName();
        contexto = QString::number(i + 1) + QStringLiteral(" - ") + titulo;
        const QString mascara = campos.at(std::size_t(i)).formato;
        // Every column follows the same rules as fixed width, and trimming then removes the
        // padding that only fixed width needs.
        valores << (EhNumero(f) ? RegraNumero(f, mascara) : RegraPreenchida(f, mascara, titulo)).trimmed();
    }
    return valores.join(QLatin1Char(';'));
}

QString TextoJson(db::DataSet& dados, const std::vector<CampoLayout>& campos, QString& contexto) {
    // The ordered variant keeps the members in layout order, where the default json type would
    // sort them by name. If two columns share a title, the later value replaces the earlier one.
    // With no rows the result is an empty array.
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (dados.First(); !dados.Eof(); dados.Next()) {
        nlohmann::ordered_json objeto = nlohmann::ordered_json::object();
        for (int i = 0; i < dados.FieldCount(); ++i) {
            const db::Field& f = dados.Fields(i);
            const QString titulo = f.FieldName();
            contexto = QString::number(i + 1) + QStringLiteral(" - ") + titulo;
            const QString mascara = campos.at(std::size_t(i)).formato;
            const std::string nome = titulo.toStdString();
            if (EhNumero(f)) {
                // A whole number is written without decimals.
                const double v = f.IsNull() ? 0 : f.AsFloat();
                // Below 9e15 a whole double is exact and fits a long long, so the cast loses
                // nothing: 12.0 is written as 12 and 12.5 stays 12.5. A null number is written as
                // 0.
                if (v == std::floor(v) && std::fabs(v) < 9e15)
                    objeto[nome] = static_cast<long long>(v);
                else
                    objeto[nome] = v;
                continue;
            }
            // JSON has no widths, so neither padding nor edit masks apply. Beyond fixed texts, the
            // mask is used only to rewrite values that read as dates; a null becomes an empty
            // string.
            const QString texto = EhTextoFixo(titulo) ? mascara : ValorTexto(f);
            QDate data;
            objeto[nome] =
                (LeData(texto, data) ? text::FormatDateTime(mascara, QDateTime(data, QTime(0, 0))) : texto)
                    .toStdString();
        }
        lista.push_back(std::move(objeto));
    }
    return QString::fromStdString(lista.dump()) + kCrLf;
}

// Runs a one-value query with A and B bound as parameters, so quotes in a mask cannot disturb the
// SQL. No row and a null result both give an empty text.
QString UmValor(const QString& sql, const QVariant& a, const QVariant& b) {
    db::Query q;
    q.SQL().Add(sql);
    q.ParamByName(QStringLiteral("A")).SetValue(a);
    q.ParamByName(QStringLiteral("B")).SetValue(b);
    q.Open();
    return q.Eof() || q.Fields(0).IsNull() ? QString() : q.Fields(0).AsString();
}

} // namespace

QString FormatoLayout(core::Chave idLayout) {
    db::Query q;
    q.SQL().Add(QStringLiteral("SELECT formato FROM xelpa_ven.layout_arquivo_exp_rec WHERE "
                               "id_layout_arquivo_exp_rec = :ID"));
    q.ParamByName(QStringLiteral("ID")).SetAsChave(idLayout);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString();
}

// The comparison is exact and case-sensitive. GravarArquivo treats the empty answer as
// "unsupported", so a new format letter has to be added here before it can be written.
QString ExtensaoFormato(const QString& formato) {
    if (formato == QLatin1String("T") || formato == QLatin1String("P") || formato == QLatin1String("F") ||
        formato == QLatin1String("I"))
        return QStringLiteral(".txt");
    if (formato == QLatin1String("J"))
        return QStringLiteral(".json");
    if (formato == QLatin1String("E"))
        return QStringLiteral(".csv");
    return QString();
}

// The ordering by ordem fixes both the column order in the file and the positions by which masks
// are later matched to dataset columns.
std::vector<CampoLayout> CamposLayout(core::Chave idLayout) {
    db::Query q;
    q.SQL().Add(
        QStringLiteral("SELECT c.campo, c.descricao, c.formato FROM xelpa_ven.v_arquivo_expedicao c"));
    q.SQL().Add(QStringLiteral(" WHERE c.id_layout_arquivo_exp_rec = :ID ORDER BY c.ordem"));
    q.ParamByName(QStringLiteral("ID")).SetAsChave(idLayout);
    std::vector<CampoLayout> campos;
    for (q.Open(); !q.Eof(); q.Next())
        campos.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    return campos;
}

// The alias is more than a label: the line builders read it back through FieldName() to choose a
// rule, so altering it changes how the column is written.
QString SqlDadosExpedicao(const std::vector<CampoLayout>& campos) {
    QStringList colunas;
    for (const CampoLayout& c : campos) {
        // The column is a catalogued name; the title is any text, so it is quoted.
        QString titulo = c.descricao;
        // Doubling the quotes keeps the title inside its quoted identifier: Peso "kg" becomes
        // "Peso ""kg""" in the SQL.
        titulo.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        colunas << db::CheckSqlName(c.campo.trimmed(), db::SqlNameKind::Plain) + QStringLiteral(" AS \"") +
                       titulo + QLatin1Char('"');
    }
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM xelpa_ven.v_dados_layout_arquivo_exp_rec WHERE id_nota_fiscal = :ID_NOTA_FISCAL");
}

QString FormataNumeroMascara(const QString& mascara, const QVariant& valor) {
    // An empty text has to stop here, since casting it to numeric would raise in the database.
    if (db::IsNull(valor) || valor.toString().trimmed().isEmpty())
        return QString();
    QString formato = mascara;
    formato.replace(QLatin1Char(','), QLatin1Char('.'));
    // Any FM is taken out and a single one is put in front for the query, so the length used for
    // the cut below counts only the mask itself.
    formato.remove(QStringLiteral("FM"), Qt::CaseInsensitive);
    QString r = UmValor(QStringLiteral("SELECT to_char(CAST(:A AS numeric), :B)"), valor.toString(),
                        QStringLiteral("FM") + formato);
    // For 12.5 under "9990,00" the database gets FM9990.00 and returns 12.50; that fits the 7
    // characters, and the comma is then restored to give 12,50. A number too large for its mask
    // comes back from to_char as # signs.
    r = r.left(formato.size()).trimmed();
    if (mascara.contains(QLatin1Char(',')))
        r.replace(QLatin1Char('.'), QLatin1Char(','));
    return r;
}

// Blank input returns early without a query. For example, "05/03/2024 14:30:00" under "HH24MI"
// gives 1430, and a value without a time is read as midnight.
QString FormataDataMascara(const QString& valor, const QString& mascara) {
    if (valor.trimmed().isEmpty())
        return QString();
    QString formato = mascara;
    formato.replace(QLatin1Char(','), QLatin1Char('.'));
    return UmValor(QStringLiteral("SELECT to_char(to_timestamp(:A, 'DD/MM/YYYY HH24:MI:SS'), :B)"), valor,
                   formato);
}

// Only the length of the mask counts, not its characters. With a mask of five, "ABC" gets two
// blanks after it and "ABCDEFG" is cut to "ABCDE".
QString CompletarComEspacos(const QString& mascara, const QString& valor) {
    const QString texto = valor.isEmpty() ? QStringLiteral(" ") : valor;
    return texto.left(mascara.size()).leftJustified(mascara.size(), QLatin1Char(' '));
}

QString FormatMaskText(const QString& mascara, const QString& valor) {
    // "mask;save literals;blank": the second section "0" means the value has no literals.
    const QStringList partes = mascara.split(QLatin1Char(';'));
    // Only the last two sections are taken off, so a semicolon inside the mask body survives. With
    // fewer than three sections the whole text is the mask, and the value is taken to carry its
    // literals.
    const QString corpo =
        partes.size() >= 3 ? partes.mid(0, partes.size() - 2).join(QLatin1Char(';')) : mascara;
    const bool comLiterais = partes.size() < 3 || partes.at(partes.size() - 2) != QLatin1String("0");
    const QChar branco = QLatin1Char(' ');
    static const QString posicoes = QStringLiteral("09#LlAaCc");
    QString r;
    int v = 0;
    for (int i = 0; i < corpo.size(); ++i) {
        QChar c = corpo.at(i);
        // These mark case and alignment in a mask; they are skipped, so they use up no character
        // of the value.
        if (c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!'))
            continue;
        // A backslash makes the next character a literal, even one that would otherwise stand for
        // a position.
        if (c == QLatin1Char('\\') && i + 1 < corpo.size()) {
            c = corpo.at(++i);
        } else if (posicoes.contains(c)) {
            // The value's character is copied without checking that it suits the position, and a
            // blank stands in once the value runs out. Characters beyond the last position are
            // dropped.
            r += v < valor.size() ? valor.at(v) : branco;
            ++v;
            continue;
        }
        r += c;
        // When the value has literals, its character at this place is stepped over. "123.456"
        // under "999.999" and "123456" under "999.999;0;_" therefore both give 123.456.
        if (comLiterais)
            ++v;
    }
    return r;
}

bool GravarArquivo(db::DataSet& dados, const QString& formato, const std::vector<CampoLayout>& campos,
                   const QString& arquivo, QString& contexto) {
    // Tested before the file is opened, so an unsupported letter leaves the target untouched. It
    // also ensures that formato is not empty when its first character is read below.
    if (ExtensaoFormato(formato).isEmpty())
        return false;
    // Masks are looked up by column position, so a different count would pair columns with the
    // wrong masks or run past the list.
    if (std::size_t(dados.FieldCount()) != campos.size())
        throw db::DataSetError(QStringLiteral("O layout e a consulta de dados não têm as mesmas colunas."));
    QString texto;
    const QChar letra = formato.at(0);
    if (letra == QLatin1Char('J')) {
        texto = TextoJson(dados, campos, contexto);
    } else {
        // The title line is written even when there are no rows.
        if (letra == QLatin1Char('E')) {
            QStringList titulos;
            for (int i = 0; i < dados.FieldCount(); ++i)
                titulos << dados.Fields(i).FieldName();
            texto = titulos.join(QLatin1Char(';')) + kCrLf;
        }
        for (dados.First(); !dados.Eof(); dados.Next())
            texto += (letra == QLatin1Char('E') ? LinhaCsv(dados, campos, contexto)
                                                : LinhaTexto(dados, letra, campos, contexto)) +
                     kCrLf;
    }
    // The whole text is ready before the file is opened, so a formatting error cannot leave a
    // half-written or emptied file.
    QFile f(arquivo);
    // The explicit flush brings out errors that buffered writing would hide, such as a full disk,
    // while they can still be raised.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text::ToWindows1252(texto)) < 0 ||
        !f.flush())
        throw db::DataSetError(arquivo + QStringLiteral(": ") + f.errorString());
    return true;
}

// The log must hold a callable, because calling an empty std::function raises
// std::bad_function_call.
EnvioArquivoExpedicao::EnvioArquivoExpedicao(Log log)
    : m_log(std::move(log)) {}

bool EnvioArquivoExpedicao::EnviarArquivoExpedicaoEmail(const std::vector<NotaExpedicao>& notas) {
    m_controlaExibicao = false;
    bool configurando = false;
    db::Query preferencia;
    preferencia.SQL().Add(QStringLiteral(
        "SELECT c.enviar_arquivo_expedicao_email, c.id_layout_arquivo_exp_rec, l.ativo, l.expedicao"));
    preferencia.SQL().Add(QStringLiteral("  FROM xelpa_fin.cliente c"));
    preferencia.SQL().Add(
        QStringLiteral("  LEFT JOIN xelpa_ven.layout_arquivo_exp_rec l ON l.id_layout_arquivo_exp_rec = "
                       "c.id_layout_arquivo_exp_rec"));
    // An entity may have several customer rows; the one with the lowest codigo_cliente decides.
    // The left join keeps a customer without a layout in the result, and its null ativo then leads
    // to the "não está Ativo" line.
    preferencia.SQL().Add(
        QStringLiteral(" WHERE c.id_entidade = :ID_ENTIDADE ORDER BY c.codigo_cliente LIMIT 1"));
    bool algum = false;
    for (const NotaExpedicao& nota : notas) {
        m_controlaExibicao = false;
        // The try sits inside the loop, so an error on one invoice is logged and the next one
        // still runs.
        try {
            preferencia.Close();
            preferencia.ParamByName(QStringLiteral("ID_ENTIDADE")).SetAsChave(nota.idEntidadeDest);
            preferencia.Open();
            // A missing customer, a null or any value other than 1 means the file is not wanted,
            // and the invoice is passed over without a log line.
            if (preferencia.Eof() || preferencia.Fields(0).IsNull() || preferencia.Fields(0).AsInteger() != 1)
                continue;
            const core::Chave idLayout = preferencia.Fields(1).AsChave();
            const QString inicio =
                QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + idLayout.texto() +
                QStringLiteral(" parametrizado nas Preferências do Cliente ") + nota.idEntidadeDest.texto();
            if (preferencia.Fields(2).IsNull() || preferencia.Fields(2).AsInteger() != 1) {
                m_log(inicio + QStringLiteral(" não está Ativo."), CorLog::Vermelho);
                continue;
            }
            if (preferencia.Fields(3).IsNull() || preferencia.Fields(3).AsInteger() != 1) {
                m_log(inicio + QStringLiteral(" não é do tipo Expedição."), CorLog::Vermelho);
                continue;
            }
            // The two opening lines are logged once per batch, at the first invoice that passes
            // every check.
            if (!configurando) {
                m_log(QStringLiteral("Configurando Layout Da Expedição para envio de email..."),
                      CorLog::Preto);
                m_log(QStringLiteral("Carregando parâmetros..."), CorLog::Preto);
                configurando = true;
            }
            if (GerarArquivoExpedicao(nota, idLayout))
                algum = true;
        } catch (const std::exception& e) {
            m_log(QString::fromUtf8(e.what()), CorLog::Vermelho);
        }
    }
    m_controlaExibicao = algum;
    // m_existeAutoTexto holds the answer of the latest notification, so it is read only together
    // with algum, which shows that something was queued in this batch.
    if (m_controlaExibicao && m_existeAutoTexto) {
        m_log(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), CorLog::Preto);
        return true;
    }
    return false;
}

bool EnvioArquivoExpedicao::GerarArquivoExpedicao(const NotaExpedicao& nota, core::Chave idLayout) {
    const std::vector<CampoLayout> campos = CamposLayout(idLayout);
    // A layout without fields would give a SELECT with no columns, so it stops here.
    if (campos.empty())
        return false;
    QStringList enderecos;
    {
        db::Query email;
        email.SQL().Add(
            QStringLiteral("SELECT DISTINCT email FROM xelpa_ven.entidade_email WHERE id_entidade = "
                           ":id_entidade AND tipo_mail = 'FA' AND email IS NOT NULL ORDER BY email"));
        email.ParamByName(QStringLiteral("id_entidade")).SetAsChave(nota.idEntidadeDest);
        for (email.Open(); !email.Eof(); email.Next())
            enderecos << email.Fields(0).AsString();
    }
    // Declared outside the try so the handler can name the column. It is still empty if the
    // failure came before any column was formatted, for instance in the query.
    QString contexto;
    try {
        db::Query dados;
        dados.SQL().Add(SqlDadosExpedicao(campos));
        dados.ParamByName(QStringLiteral("ID_NOTA_FISCAL")).SetAsChave(nota.idNotaFiscal);
        dados.Open();
        if (dados.Eof()) {
            m_log(QStringLiteral(
                      "Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por "
                      "Leitora para envio do Arquivo por E-mail!"),
                  CorLog::Vermelho);
            return false;
        }
        const QString formato = FormatoLayout(idLayout);
        // A folder of this run only: the file is readable by this user alone and gone afterwards.
        QTemporaryDir pasta;
        if (!pasta.isValid())
            throw db::DataSetError(pasta.errorString());
        const QString arquivo =
            pasta.filePath(QStringLiteral("EXPEDICAO_NF") + nota.numeroDocumento + ExtensaoFormato(formato));
        if (!GravarArquivo(dados, formato, campos, arquivo, contexto))
            return false;
        bool enfileirado = false;
        // The |= operator does not short-circuit, so every address is tried even after one
        // succeeded or failed. The result is true if at least one was queued.
        for (const QString& endereco : enderecos)
            enfileirado |= NotificarArquivoExpedicao(arquivo, endereco, nota.idNotaFiscal.texto(),
                                                     nota.codigoEmpresa, nota.numeroPedido);
        // The file goes once all the notifications are written, so GravaNotificacoes must have
        // finished with its content when it returns; the queued path is not valid afterwards.
        QFile::remove(arquivo);
        if (enderecos.isEmpty())
            m_log(
                QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o "
                               "recebimento do documento ") +
                    nota.numeroDocumento + QStringLiteral("!"),
                CorLog::Vermelho);
        return enfileirado;
    } catch (const std::exception& e) {
        m_log(
            QStringLiteral(
                "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout "
                "configurado possui o campo ") +
                contexto + QStringLiteral(" com problema de formato.") +
                QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ") +
                QString::fromUtf8(e.what()),
            CorLog::Vermelho);
        return false;
    }
}

bool EnvioArquivoExpedicao::NotificarArquivoExpedicao(const QString& arquivo, const QString& destinatario,
                                                      const QString& chave, core::Chave codigoEmpresa,
                                                      const QString& numeroPedido) {
    try {
        db::Query texto;
        texto.SQL().Add(QStringLiteral("SELECT a.mensagem, a.assunto, p.remetente_default"));
        texto.SQL().Add(QStringLiteral("  FROM xelpa_ven.parametros v"));
        // The inner join yields no row when the company has no text configured, which is what
        // m_existeAutoTexto records. The sender comes through a left join, so a missing one only
        // leaves the field empty.
        texto.SQL().Add(
            QStringLiteral("  JOIN xelpa.auto_texto a ON a.id_auto_texto = v.id_auto_texto_exped_fat_email"));
        texto.SQL().Add(
            QStringLiteral("  LEFT JOIN xelpa.processo_notificacao p ON p.id_processo_notificacao = 7"));
        texto.SQL().Add(QStringLiteral(" WHERE v.codigo_empresa = :CODIGO_EMPRESA"));
        texto.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsChave(codigoEmpresa);
        texto.Open();
        m_existeAutoTexto = !texto.Eof();
        if (!m_existeAutoTexto) {
            m_log(QStringLiteral(
                      "Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não "
                      "foi configurado! Por favor, verifique os Parâmetros Comerciais, aba Faturamento / "
                      "Arquivo Expedição!"),
                  CorLog::Vermelho);
            return false;
        }
        xelpa::TNotificacoes n;
        n.chave = chave;
        n.tabela = QStringLiteral("XELPA_NFE.NOTA_FISCAL");
        n.remetente = ValorTexto(texto.Fields(2));
        n.destinatario = destinatario;
        n.mensagem = ValorTexto(texto.Fields(0))
                         .replace(QStringLiteral("<NUMERO_PEDIDO>"), numeroPedido, Qt::CaseInsensitive);
        n.assunto = ValorTexto(texto.Fields(1))
                        .replace(QStringLiteral("<NUMERO_PEDIDO>"), numeroPedido, Qt::CaseInsensitive);
        n.codigoEmpresa = codigoEmpresa.valor();
        n.idProcesso = kProcessoExpedicao.valor();
        n.ListaAnexos.push_back({QFileInfo(arquivo).fileName(), arquivo, QString(), 0});
        xelpa::ListaNotificacoes lista{n};
        QString erro;
        if (xelpa::GravaNotificacoes(lista, erro))
            return true;
        // Thrown to the handler just below, so a refused write and a raised error give the same
        // log line and the same false.
        throw db::DataSetError(erro);
    } catch (const std::exception& e) {
        m_log(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição "
                             "Verifique: ") +
                  QString::fromUtf8(e.what()),
              CorLog::Vermelho);
        return false;
    }
}

} // namespace edocs::expedicao

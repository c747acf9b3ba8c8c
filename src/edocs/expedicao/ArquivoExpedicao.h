#pragma once
// The expedition layout file: a customer's own description of what was shipped with an invoice,
// written from the layout's fields (xelpa_ven.layout_exp_rec_campos, in ORDEM) over the invoice's
// expedition data (xelpa_ven.v_dados_layout_arquivo_exp_rec), e-mailed to the customer's billing
// addresses and deleted. Headless: the console passes a log.
//
// Formats by the layout's letter (capitals only): "F" fixed width, "P" ";", "T" ",", "I" "|"
// (".txt"), "E" CSV with a title line (".csv"), "J" one compact JSON array (".json"); any other
// letter writes nothing and sends nothing.
//
// A column's title (the catalogue's DESCRICAO) decides its treatment: "Texto Fixo..." writes the
// field's format text itself, "Zeros..." too in the delimited formats, "Data..." the value as
// text, a title with "HORA" the value re-read as a date-time and written with the format text.
// Numbers and times are formatted by the database (to_char), as the layouts are written for it.

#include "platform/core/Chave.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace db {
class DataSet;
}

namespace edocs::expedicao {

enum class CorLog { Preto, Vermelho, Verde };
using Log = std::function<void(const QString& texto, CorLog cor)>;

// One field of a layout, as the catalogue describes it.
struct CampoLayout {
    QString campo;
    QString descricao;
    QString formato;
};

// The layout's letter (FORMATO of xelpa_ven.layout_arquivo_exp_rec); empty when there is none.
QString FormatoLayout(core::Chave idLayout);
// The extension of a letter's file (".txt", ".csv", ".json"); empty for an unknown letter.
QString ExtensaoFormato(const QString& formato);

// The layout's fields in ORDEM, only those the catalogue of available fields lists (an unlisted
// field is left out: a layout text never reaches the data query).
std::vector<CampoLayout> CamposLayout(core::Chave idLayout);
// The data query's text: each field's column under its title, quoted as identifiers. Raises
// DataSetError for a field that is not a plain column name.
QString SqlDadosExpedicao(const std::vector<CampoLayout>& campos);

// A number laid out by a layout mask through the database's to_char ("9990,00" gives 12,50 for
// 12.5): the mask's "," read as "." and "FM" removed; the result cut to the mask's length and
// trimmed; a mask with "," gets its points back as commas. Null gives an empty text.
QString FormataNumeroMascara(const QString& mascara, const QVariant& valor);
// A "DD/MM/YYYY HH24:MI:SS" text written with the mask (its "," read as ".") by to_char.
QString FormataDataMascara(const QString& valor, const QString& mascara);
// The value (a single blank when empty) padded with blanks or cut to the mask's length.
QString CompletarComEspacos(const QString& mascara, const QString& valor);
// The value laid into an edit mask ("999.999.999-99"), the blank character filling what is
// missing; the mask's own ";1;_" sections are honoured.
QString FormatMaskText(const QString& mascara, const QString& valor);

// Writes the data query's rows into the file in one of the formats; the file is created or
// emptied. `contexto` receives, before each column, its position + " - " + its title. An unknown
// letter writes nothing and answers false. Raises on a database or file error.
bool GravarArquivo(db::DataSet& dados, const QString& formato, const std::vector<CampoLayout>& campos,
                   const QString& arquivo, QString& contexto);

// An invoice whose expedition file may be sent.
struct NotaExpedicao {
    core::Chave idNotaFiscal;
    core::Chave idEntidadeDest;
    core::Chave codigoEmpresa;
    QString numeroDocumento;
    QString nomeDest;
    // numero_pedido of the console's current load row, for "<NUMERO_PEDIDO>" in the e-mail text.
    QString numeroPedido;
};

// The send after a batch: for each invoice whose customer asks for the file with an active
// expedition layout, builds the file in a private temporary folder, queues one notification with
// the file per billing address ('FA') and deletes the file. Answers whether a closing line was
// written (some file was queued and the e-mail text exists). Never raises: problems are log lines.
class EnvioArquivoExpedicao {
public:
    explicit EnvioArquivoExpedicao(Log log);

    bool EnviarArquivoExpedicaoEmail(const std::vector<NotaExpedicao>& notas);
    // One invoice's file with a given layout; false when none was queued.
    bool GerarArquivoExpedicao(const NotaExpedicao& nota, core::Chave idLayout);
    // Queues the notification and its attachment in one unit of work; false (after a red line)
    // when the e-mail text is not configured or the write fails, leaving no row.
    bool NotificarArquivoExpedicao(const QString& arquivo, const QString& destinatario, const QString& chave,
                                   core::Chave codigoEmpresa, const QString& numeroPedido);

    bool ControlaExibicaoMSGExpedicao() const { return m_controlaExibicao; }
    bool ExisteAutoTexto() const { return m_existeAutoTexto; }

private:
    Log m_log;
    bool m_controlaExibicao = false;
    bool m_existeAutoTexto = false;
};

} // namespace edocs::expedicao

/*
 * Lays out the divergence report over a query that is opened when the object is built. The
 * constructor reads the rows, then creates the header, detail and footer bands; the detail fields
 * are tied to the query's columns by name. Company name, logo and user are filled in later by the
 * bands' BeforePrint handlers, which keep references to the object and its labels, so the object
 * must live as long as its report is printed.
 */
#include "xml_import/shared/RelatorioDivergencia.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"

namespace xml_import {
namespace {

// The day is a half-open range, from its start up to but not including the next day, so imports at
// any hour are found without applying a function to the column. The left joins keep a divergence
// whose return code has no description or whose company row is absent; those columns are then
// Null.
const char* const kSqlDivergencia = R"(
select d.data_importacao, d.usuario_importacao, d.chave_nfe, d.codigo_empresa, d.codigo_retorno_sefaz,
       s.descricao_sefaz, e.razao_social
  from xelpa_mat.divergencia_xml d
  left join xelpa_mat.divergencias_sefaz s on s.codigo_retorno_sefaz = d.codigo_retorno_sefaz
  left join xelpa_fis.empresa e on e.codigo_empresa = d.codigo_empresa
 where d.codigo_empresa = :codigo_empresa
   and d.data_importacao >= :data_importacao and d.data_importacao < :data_importacao + 1
 order by d.data_importacao, d.chave_nfe)";

// Adds a bold or plain label of fixed height 5 to the band and returns a reference to it, so the
// caller can change the font further or keep it for a caption set at print time.
report::Label& Rotulo(report::Band& banda, const char* nome, const QString& texto, double x, double y,
                      double w, bool negrito = false) {
    auto& l = banda.Add<report::Label>(QLatin1String(nome));
    l.SetBounds(x, y, w, 5);
    l.Caption = texto;
    l.Font.setBold(negrito);
    return l;
}

} // namespace

// The query is opened in the initialiser because the layout below needs it as its data set. The
// report keeps only a plain pointer to it: m_consulta is declared before m_relatorio and so is
// destroyed after it, an order the header must keep.
RelatorioDivergencia::RelatorioDivergencia(core::Chave codigoEmpresa, const QDate& dia)
    : m_consulta(xelpa::AbreConsulta(QString::fromUtf8(kSqlDivergencia),
                                     {{QStringLiteral("codigo_empresa"), codigoEmpresa.valor()},
                                      {QStringLiteral("data_importacao"), dia}})) {
    report::Report& r = m_relatorio;
    r.Page.Margins = {8, 8, 8, 10};
    r.DataSet = m_consulta.get();

    report::Band& cabecalho = r.AddBand(report::BandKind::PageHeader, 34);
    auto& logo = cabecalho.Add<report::Image>(QStringLiteral("ppImage1"));
    logo.SetBounds(0, 0, 30, 14);
    logo.Stretch = true;
    Rotulo(cabecalho, "ppLabel1",
           QStringLiteral("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA"), 34, 2, 160,
           true);
    Rotulo(cabecalho, "ppLabel2", QStringLiteral("Empresa:"), 34, 9, 18, true);
    // Left empty here; the handler below sets the company's name when the header prints.
    auto& empresa = Rotulo(cabecalho, "ppLabelEmpresa", QString(), 52, 9, 140);
    const double y = 27;
    // Positions and widths are repeated in the detail table further down, and a column moved in
    // one must be moved in the other. "Usuário", for instance, starts at 27 and is 20 wide, ending
    // at 47, one unit before the next column at 48.
    for (auto [nome, titulo, x, w] : {std::tuple{"ppLabel3", "Data Importação", 0.0, 26.0},
                                      {"ppLabel4", "Usuário", 27.0, 20.0},
                                      {"ppLabel5", "Cód. Divergencia", 48.0, 28.0},
                                      {"ppLabel6", "Descrição Divergencia", 77.0, 36.0},
                                      {"ppLabel7", "Chave NFe", 114.0, 80.0}})
        Rotulo(cabecalho, nome, QString::fromUtf8(titulo), x, y, w, true).Font.setPointSize(7);
    // The header picture gets the company's logo once; a failure leaves it empty.
    cabecalho.BeforePrint += [this, &logo, &empresa](report::Band&, bool&) {
        if (m_consulta->FindField(QStringLiteral("RAZAO_SOCIAL")))
            empresa.Caption = m_consulta->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString();
        if (!m_logoCarregado) {
            // Set before the attempt, so a logo that fails to load is not tried again on each
            // further page.
            m_logoCarregado = true;
            try {
                logo.Picture = xelpa::LogotipoEmpresa();
            } catch (const std::exception&) {
                logo.Picture = QImage();
            }
        }
    };

    report::Band& detalhe = r.AddBand(report::BandKind::Detail, 5);
    // One entry per printed column, in the order of the header titles; a null `formato` leaves the
    // field's own display format in place.
    const struct {
        const char* nome;
        const char* campo;
        double x, w;
        const char* formato;
    } campos[] = {{"ppDBText1", "DATA_IMPORTACAO", 0, 26, "dd/mm/yyyy"},
                  {"ppDBText2", "USUARIO_IMPORTACAO", 27, 20, nullptr},
                  {"ppDBText3", "CODIGO_RETORNO_SEFAZ", 48, 28, nullptr},
                  {"ppDBText4", "DESCRICAO_SEFAZ", 77, 36, nullptr},
                  {"ppDBText5", "CHAVE_NFE", 114, 80, nullptr}};
    for (const auto& c : campos) {
        auto& t = detalhe.Add<report::DBText>(QLatin1String(c.nome));
        t.SetBounds(c.x, 0, c.w, 5);
        t.DataField = QLatin1String(c.campo);
        t.Font.setPointSize(7);
        if (c.formato)
            t.DisplayFormat = QLatin1String(c.formato);
    }

    report::Band& rodape = r.AddBand(report::BandKind::PageFooter, 10);
    Rotulo(rodape, "ppLabel8", QStringLiteral("Sistemas Corporativos - XELPA"), 0, 2, 60);
    auto& usuario = Rotulo(rodape, "ppLabelUsuario", QString(), 62, 2, 50);
    // The user is read when the footer prints, not when the report is built.
    rodape.BeforePrint += [&usuario](report::Band&, bool&) {
        usuario.Caption = QStringLiteral("Usuário: ") + xelpa::UsuarioAtual();
    };
    auto& emissao = rodape.Add<report::SysData>(QStringLiteral("ppSystemVariable1"));
    emissao.SetBounds(114, 2, 50, 5);
    emissao.Text = QStringLiteral("Emissão: ");
    emissao.Data = report::SysDataKind::DateTime;
    auto& pagina = rodape.Add<report::SysData>(QStringLiteral("ppSystemVariable2"));
    // Ends at 194 (166 + 28), the same right edge as the key column's 114 + 80.
    pagina.SetBounds(166, 2, 28, 5);
    pagina.Text = QStringLiteral("Página ");
    pagina.Data = report::SysDataKind::PageNumber;
}

// Defined here because the header only forward-declares db::Query, and the unique_ptr needs the
// complete type to delete it.
RelatorioDivergencia::~RelatorioDivergencia() = default;

} // namespace xml_import

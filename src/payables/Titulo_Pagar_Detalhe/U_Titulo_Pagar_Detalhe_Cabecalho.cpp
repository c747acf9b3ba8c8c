// The payable editor's header and due dates: the searches, what leaving each field checks, the
// title number's characters, the origin choice and the collection place.

#include "payables/Titulo_Pagar_Detalhe/U_Titulo_Pagar_Detalhe_p.h"

#include "framework/C_Global_Form.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "payables/TituloPagarComum.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/PageControl.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QToolButton>

namespace payables {

using detail::usuarioDaEspecie;
using xelpa::BuscaCampo;
using xelpa::BuscaConfig;
using xelpa::FocaControle;

namespace {

// The companies the session may use.
const QString kEmpresas = QStringLiteral(
    "SELECT /*PRG #4044*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\" "
    "FROM XELPA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM "
    "XELPA.EMPRESAS_PERMITIDAS P)");

// The species allowed to the user.
const QString kCondicaoEspecie =
    QStringLiteral("EXISTS (SELECT 1 FROM XELPA_FIN.ESPECIE_TITULO_USUARIO U WHERE U.ID_ESPECIE_TITULO = "
                   "E.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = CAST(:USUARIO AS varchar))");

// The contracts of the payable's supplier (or of none).
const QString kContratos = QStringLiteral(
    "SELECT C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\", F.RAZAO_SOCIAL \"Fornecedor\", "
    "C.DATA \"Emissão\", C.DATA_VENCIMENTO \"Vencimento\", C.VALOR \"Valor\" "
    "FROM XELPA_FIN.CONTRATO C JOIN XELPA_FIN.TIPO_CONTRATO T ON T.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO "
    "LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = COALESCE(C.CODIGO_FORNECEDOR, "
    "T.CODIGO_FORNECEDOR_TIT) "
    "WHERE T.TIPO IN ('FO', 'DP', 'CG') "
    "AND COALESCE(C.CODIGO_FORNECEDOR, CAST(:FORNECEDOR AS numeric)) = CAST(:FORNECEDOR AS numeric)%1 "
    "ORDER BY C.ID_CONTRATO");

} // namespace

// Replaces single characters by way of a lookup table and leaves the rest as they are, so the
// result is as long as the input. For example "Nº 12/Á" becomes "N. 12/A": the ordinal sign turns
// into a dot, the accented letter loses its accent, and the digits, the space and the slash pass
// through. An empty number stays empty.
QString MapaNumeroTitulo(const QString& numero) {
    // The table is built by the lambda on the first call and kept for later ones. Letters absent
    // from the lists below, such as "ç", are not changed; a new replacement is one more poe line.
    static const QHash<QChar, QChar> mapa = [] {
        QHash<QChar, QChar> m;
        auto poe = [&m](const QString& de, QChar para) {
            for (QChar c : de)
                m.insert(c, para);
        };
        // These signs turn into a dot instead of being dropped, which keeps the position of the
        // characters after them.
        poe(QStringLiteral("$@^`~ª´º"), u'.');
        poe(QStringLiteral("ÀÁÂÃÄ"), u'A');
        poe(QStringLiteral("ÈÉÊË"), u'E');
        poe(QStringLiteral("ÌÍÎÏ"), u'I');
        poe(QStringLiteral("ÒÓÔÕÖ"), u'O');
        poe(QStringLiteral("ÙÚÛÜ"), u'U');
        poe(QStringLiteral("àáâãä"), u'a');
        poe(QStringLiteral("èéêë"), u'e');
        poe(QStringLiteral("ìíîï"), u'i');
        poe(QStringLiteral("òóôõö"), u'o');
        poe(QStringLiteral("ùúûü"), u'u');
        return m;
    }();
    // Works on a copy, since the caller still compares the result with the text it passed in.
    QString r = numero;
    for (QChar& c : r)
        c = mapa.value(c, c);
    // The default given to value() in the loop is the character itself; without it an unmapped
    // character would become a null QChar.
    return r;
}

// Ties the controls to the handlers through tables of control and member function pairs, so a new
// button, search field or exit check is one more row in the matching table. The fields named in
// these tables must exist before this runs.
void TF_Titulo_Pagar_Detalhe::ligaEventos() {
    const std::pair<QToolButton*, void (TF_Titulo_Pagar_Detalhe::*)()> botoes[] = {
        {B_Local, &TF_Titulo_Pagar_Detalhe::B_LocalClick},
        {b_Empresa, &TF_Titulo_Pagar_Detalhe::b_EmpresaClick},
        {B_Especie, &TF_Titulo_Pagar_Detalhe::B_EspecieClick},
        {b_Fornecedor, &TF_Titulo_Pagar_Detalhe::b_FornecedorClick},
        {b_indice, &TF_Titulo_Pagar_Detalhe::b_indiceClick},
        {b_Banco, &TF_Titulo_Pagar_Detalhe::b_BancoClick},
        {B_Contrato, &TF_Titulo_Pagar_Detalhe::B_ContratoClick},
        {b_Matricula, &TF_Titulo_Pagar_Detalhe::b_MatriculaClick},
    };
    // The tables are local and gone when a signal arrives, so the lambda keeps its own copy of the
    // member pointer. The init capture also avoids capturing a structured binding by name, which
    // C++17 does not allow.
    for (const auto& [botao, acao] : botoes)
        ui::Connect(botao, &QToolButton::clicked, this, [this, acao = acao] { (this->*acao)(); });
    // F3 in a field searches (in the document field only while its search is enabled).
    const std::pair<QWidget*, QToolButton*> pesquisas[] = {
        {DBEdit13, B_Local}, {DBEdit20, b_Empresa}, {DBEdit15, B_Especie},  {DBEdit2, b_Fornecedor},
        {DBEdit4, b_indice}, {DBEdit10, b_Banco},   {DBEdit18, B_Contrato}, {dbdtDocumento, b_Matricula},
    };
    for (const auto& [campo, botao] : pesquisas)
        ui::SetLookupButton(campo, botao);

    // What runs when the focus leaves a control. Some handlers serve two controls: DBEdit7 and
    // DBEdit3 share DBEdit7Exit, and DBEdit8 and DBDateEdit4 share DBEdit8Exit, so a change to
    // either handler affects both fields.
    const std::pair<QWidget*, void (TF_Titulo_Pagar_Detalhe::*)()> saidas[] = {
        {DBEdit13, &TF_Titulo_Pagar_Detalhe::DBEdit13Exit},
        {DBEdit20, &TF_Titulo_Pagar_Detalhe::DBEdit20Exit},
        {DBEdit15, &TF_Titulo_Pagar_Detalhe::DBEdit15Exit},
        {DBEdit1, &TF_Titulo_Pagar_Detalhe::DBEdit1Exit},
        {DBEdit2, &TF_Titulo_Pagar_Detalhe::DBEdit2Exit},
        {DBEdit10, &TF_Titulo_Pagar_Detalhe::DBEdit10Exit},
        {DBEdit18, &TF_Titulo_Pagar_Detalhe::DBEdit18Exit},
        {DBDateEdit2, &TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit},
        {DBDateEdit3, &TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit},
        {RG_Origem, &TF_Titulo_Pagar_Detalhe::RG_OrigemExit},
        {DBEdit4, &TF_Titulo_Pagar_Detalhe::DBEdit4Exit},
        {DBEdit7, &TF_Titulo_Pagar_Detalhe::DBEdit7Exit},
        {DBEdit3, &TF_Titulo_Pagar_Detalhe::DBEdit7Exit},
        {dbMultaPerc, &TF_Titulo_Pagar_Detalhe::dbMultaPercExit},
        {dbMoraPerc, &TF_Titulo_Pagar_Detalhe::dbMoraPercExit},
        {DBEdit12, &TF_Titulo_Pagar_Detalhe::DBEdit12Exit},
        {DBEdit9, &TF_Titulo_Pagar_Detalhe::DBEdit9Exit},
        {DBEdit8, &TF_Titulo_Pagar_Detalhe::DBEdit8Exit},
        {DBDateEdit4, &TF_Titulo_Pagar_Detalhe::DBEdit8Exit},
        {DBEdit16, &TF_Titulo_Pagar_Detalhe::DBEdit16Exit},
        {TessumDBCalcEdit4, &TF_Titulo_Pagar_Detalhe::TessumDBCalcEdit4Exit},
        {DBComboBox1, &TF_Titulo_Pagar_Detalhe::DBComboBox1Exit},
        {dbEdtTaxaBoleto, &TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit},
    };
    for (const auto& [controle, saida] : saidas)
        xelpa::SetOnExit(controle, [this, saida = saida](QObject*) { (this->*saida)(); });

    xelpa::SetOnEnter(RG_Origem, [this] { RG_OrigemEnter(); });
    ui::Connect(RG_Origem, &ui::DBRadioGroup::itemClicked, this, [this](int) { RG_OrigemClick(); });
    // Follows ORIGEM in the data and not just clicks, so a value set by code, as RG_OrigemClick
    // does when it restores the old origin, updates the visible controls as well. A notification
    // without a field is treated as if ORIGEM had changed.
    DS_TituloPagar->OnDataChange += [this](db::DataSource&, db::Field* f) {
        if (!f || f->FieldName().compare(QLatin1String("ORIGEM"), Qt::CaseInsensitive) == 0)
            RG_OrigemChange();
    };
    ui::Connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) { PageControl1Change(); });
}

// Common end of the searches: writes the chosen value into the named field and then runs the exit
// handler, so a picked code goes through the same check and description lookup as a typed one. A
// null choice leaves the row untouched. Pass nullptr as saida where nothing has to follow the
// choice.
void TF_Titulo_Pagar_Detalhe::escolhe(const QVariant& escolha, const char* nome,
                                      void (TF_Titulo_Pagar_Detalhe::*saida)()) {
    if (db::IsNull(escolha))
        return;
    // The row must be in edit before the value is written, and the handlers passed here return
    // early when editando() is false, which would skip the check of the chosen code.
    emEdicao();
    campo(nome).SetValue(escolha);
    if (saida)
        (this->*saida)();
}

// ------------------------------------------------------------------ searches

void TF_Titulo_Pagar_Detalhe::B_LocalClick() {
    FocaControle(DBEdit13);
    escolhe(xelpa::PesquisaGlobal5(kEmpresas, {}, 1, QString(), 2), "CODIGO_EMPRESA_LOCAL",
            &TF_Titulo_Pagar_Detalhe::DBEdit13Exit);
}

void TF_Titulo_Pagar_Detalhe::b_EmpresaClick() {
    FocaControle(DBEdit20);
    escolhe(xelpa::PesquisaGlobal5(kEmpresas, {}, 1, QString(), 2), "CODIGO_EMPRESA",
            &TF_Titulo_Pagar_Detalhe::DBEdit20Exit);
}

// Lists the species under the same condition that DBEdit15Exit applies to the chosen code, so what
// can be picked here is also accepted there. The condition refers to the table by the alias E,
// which both statements must therefore keep.
void TF_Titulo_Pagar_Detalhe::B_EspecieClick() {
    FocaControle(DBEdit15);
    escolhe(
        xelpa::PesquisaGlobal(QStringLiteral("SELECT E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\" "
                                             "FROM XELPA_FIN.ESPECIE_TITULO E WHERE ") +
                                  kCondicaoEspecie + QStringLiteral(" ORDER BY E.DESCRICAO"),
                              {{QStringLiteral("USUARIO"), usuarioDaEspecie()}}, 2, false),
        "CODIGO_ESPECIE", &TF_Titulo_Pagar_Detalhe::DBEdit15Exit);
}

void TF_Titulo_Pagar_Detalhe::b_FornecedorClick() {
    FocaControle(DBEdit2);
    escolhe(xelpa::PesquisaGlobal5(
                QStringLiteral(
                    "SELECT F.RAZAO_SOCIAL \"Nome\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CNPJ\", "
                    "F.NOME_FANTASIA \"Nome Fantasia\" FROM XELPA_MAT.FORNECEDOR F "
                    "JOIN XELPA_VEN.V_ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.SITUACAO = 'A'"),
                {}, 2, QString(), 1),
            "CODIGO_FORNECEDOR", &TF_Titulo_Pagar_Detalhe::DBEdit2Exit);
}

void TF_Titulo_Pagar_Detalhe::b_BancoClick() {
    FocaControle(DBEdit10);
    escolhe(xelpa::PesquisaGlobal(QStringLiteral("SELECT B.NOME \"Banco\", B.CODIGO_BANCO \"Código\" "
                                                 "FROM XELPA_FIN.BANCO B WHERE B.NOME LIKE :WordSearch"),
                                  {}, 2, true),
            "CODIGO_BANCO", &TF_Titulo_Pagar_Detalhe::DBEdit10Exit);
}

// Fills the %1 of kContratos with nothing, so the contracts of the supplier are listed;
// DBEdit18Exit puts a condition on one contract in the same place. Without a supplier the
// comparison in the statement is with NULL and no contract is listed. No exit handler is needed,
// as the list is already limited to the supplier.
void TF_Titulo_Pagar_Detalhe::B_ContratoClick() {
    FocaControle(DBEdit18);
    escolhe(xelpa::PesquisaGlobal5(kContratos.arg(QString()),
                                   {{QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR").Value()}}, 2,
                                   QString(), 1),
            "ID_CONTRATO", nullptr);
}

void TF_Titulo_Pagar_Detalhe::b_MatriculaClick() {
    FocaControle(dbdtDocumento);
    const QVariant escolha = xelpa::PesquisaGlobal5(
        QStringLiteral(
            "SELECT M.ID_MATRICULA \"Matricula\", M.ANO \"Ano\", M.ID_PESSOA_MATRICULADA \"Código\", "
            "P.NOME \"Aluno\", M.SITUACAO \"Situação\" FROM XELPA_ACAD.MATRICULA M "
            "JOIN XELPA_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA_MATRICULADA "
            "JOIN XELPA_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE "
            "JOIN XELPA_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO "
            "WHERE C.CODIGO_EMPRESA = CAST(:EMPRESA AS numeric) ORDER BY P.NOME, M.ANO"),
        {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").Value()}}, 1, QString(), 1);
    // The id is written to DOCUMENTO as text. A null choice is handed on unconverted, so that
    // escolhe still recognises that nothing was chosen and keeps the present document.
    escolhe(db::IsNull(escolha) ? escolha : QVariant(escolha.toString()), "DOCUMENTO", nullptr);
}

// ------------------------------------------------------------------ exits

void TF_Titulo_Pagar_Detalhe::ValidaEmpresaPermitida(QWidget* edit, const QVariant& empresa) {
    // Asks for the same column it searches by: the result is the company itself when the session
    // may use it and null when it may not.
    const QVariant permitida =
        BuscaCampo(QStringLiteral("XELPA.EMPRESAS_PERMITIDAS"), QStringLiteral("CODIGO_EMPRESA"),
                   QStringLiteral("CODIGO_EMPRESA"), {}, empresa);
    if (db::IsNull(permitida)) {
        // The focus goes back before the exception is thrown. The exception also leaves the
        // calling exit handler, so the company name and the collection place are not updated for a
        // refused company.
        FocaControle(edit);
        throw core::Exception(QStringLiteral("Empresa não permitida!"));
    }
}

// A blank company is accepted here without a message. For a filled one the permission is checked
// first and the name is read afterwards, so the name shown belongs to a company the session may
// use.
void TF_Titulo_Pagar_Detalhe::DBEdit13Exit() {
    if (DBEdit13->text().trimmed().isEmpty() || !editando())
        return;
    ValidaEmpresaPermitida(DBEdit13, campo("CODIGO_EMPRESA_LOCAL").Value());
    campo("RAZAO_SOCIAL_LOCAL")
        .SetValue(BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                             QStringLiteral("CODIGO_EMPRESA"), {}, campo("CODIGO_EMPRESA_LOCAL").Value()));
}

void TF_Titulo_Pagar_Detalhe::DBEdit20Exit() {
    if (DBEdit20->text().trimmed().isEmpty() || !editando())
        return;
    ValidaEmpresaPermitida(DBEdit20, campo("CODIGO_EMPRESA").Value());
    // The collection place depends on the company, so it is worked out again after a change of
    // company, once the permission check has passed.
    DefineLocalCobranca();
    campo("RAZAO_SOCIAL_EMPRESA")
        .SetValue(BuscaCampo(QStringLiteral("XELPA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                             QStringLiteral("CODIGO_EMPRESA"), {}, campo("CODIGO_EMPRESA").Value()));
}

// Unlike the other code fields this one may not be left blank while editing: descricao then stays
// null and falls into the refusal below. Outside editing the method returns before any check.
void TF_Titulo_Pagar_Detalhe::DBEdit15Exit() {
    QVariant descricao;
    if (!DBEdit15->text().trimmed().isEmpty() && editando())
        descricao = BuscaCampo(QStringLiteral("XELPA_FIN.ESPECIE_TITULO E"), QStringLiteral("E.DESCRICAO"),
                               QStringLiteral("E.CODIGO_ESPECIE"), kCondicaoEspecie,
                               QVariantMap{{QStringLiteral("USUARIO"), usuarioDaEspecie()}},
                               campo("CODIGO_ESPECIE").Value());
    else if (!editando())
        return;
    // Three cases end here: a blank code, a code that does not exist and a code not allowed to the
    // user. A species with an empty description is refused too.
    if (db::IsNull(descricao) || descricao.toString().isEmpty()) {
        ui::MessageDlg(
            QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
            ui::mtInformation, ui::mbOK);
        // Code and description are cleared together so that no old description remains beside an
        // empty code. Abort leaves the method, so the assignment at its end is reached with a
        // valid description.
        campo("CODIGO_ESPECIE").Clear();
        campo("DESCRICAO_ESPECIE_TITULO").Clear();
        FocaControle(DBEdit15);
        ui::Abort();
    }
    campo("DESCRICAO_ESPECIE_TITULO").SetValue(descricao);
}

void TF_Titulo_Pagar_Detalhe::DBEdit1Exit() {
    if (!editando())
        return;
    // The field is written back only if a character was replaced; leaving the field with a number
    // such as "123/4" does not count as a change to the row.
    db::Field& numero = campo("NUMERO_TITULO");
    const QString mapeado = MapaNumeroTitulo(numero.AsString());
    if (mapeado != numero.AsString())
        numero.SetAsString(mapeado);
}

// Takes the supplier's name, tax number and person type into the row and then refuses an inactive
// entity or a blocked supplier. The fields are written first, so the message appears with the name
// of the refused supplier already in place.
void TF_Titulo_Pagar_Detalhe::DBEdit2Exit() {
    if (DBEdit2->text().trimmed().isEmpty() || !editando())
        return;
    auto f = xelpa::AbreConsulta(
        QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, XELPA.FORMATA_CNPJ(F.CGC) AS CGC, "
                       "XELPA_MAT.SITUACAO_FORNECEDOR(F.CODIGO_FORNECEDOR) AS SITUACAO, F.TIPO_PESSOA, "
                       "F.ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR F "
                       "WHERE F.CODIGO_FORNECEDOR = CAST(:FORNECEDOR AS numeric) AND F.SITUACAO = 'A'"),
        {{QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR").Value()}});
    // No row means that the code is unknown or that the supplier's own SITUACAO is not 'A'. The
    // name is cleared and the user is not stopped here.
    if (f->IsEmpty()) {
        campo("RAZAO_SOCIAL_FORNECEDOR").Clear();
        return;
    }
    campo("RAZAO_SOCIAL_FORNECEDOR").SetValue(f->FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    campo("CGC_FORNECEDOR").SetValue(f->FieldByName(QStringLiteral("CGC")).Value());
    campo("TIPO_PESSOA_FORNECEDOR").SetValue(f->FieldByName(QStringLiteral("TIPO_PESSOA")).Value());
    const db::Field& entidade = f->FieldByName(QStringLiteral("ID_ENTIDADE"));
    // A supplier without an entity skips this check; for the others a result of 0 stops the exit.
    if (!entidade.IsNull() && xelpa::EntidadeAtiva(entidade.AsChave()) == 0) {
        ui::MessageDlg(
            QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o "
                           "Cadastro de Entidades! "),
            ui::mtError, ui::mbOK);
        ui::Abort();
    }
    // This SITUACAO is the result of the database function in the SELECT, not the column of the
    // same name that the WHERE compares with 'A'. That is why "B" can occur here although the
    // statement takes only suppliers whose column holds 'A'.
    if (f->FieldByName(QStringLiteral("SITUACAO")).AsString() == QLatin1String("B")) {
        ui::MessageBox(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                       QStringLiteral("Fornecedor bloqueado"), ui::MB_OK | ui::MB_ICONWARNING);
        FocaControle(DBEdit2);
        ui::Abort();
    }
}

// An unknown bank code leaves the name empty without a message, because the lookup result is
// written whatever it is.
void TF_Titulo_Pagar_Detalhe::DBEdit10Exit() {
    if (DBEdit10->text().trimmed().isEmpty() || !editando())
        return;
    campo("NOME_BANCO")
        .SetValue(BuscaCampo(QStringLiteral("XELPA_FIN.BANCO"), QStringLiteral("NOME"),
                             QStringLiteral("CODIGO_BANCO"), {}, campo("CODIGO_BANCO").Value()));
}

void TF_Titulo_Pagar_Detalhe::DBEdit18Exit() {
    // Contracts matter for origin "T" alone; with another origin or a blank field there is nothing
    // to check. There is no test for editing, so the check also runs on a row that is just being
    // viewed.
    if (campo("ORIGEM").AsString() != QLatin1String("T") || DBEdit18->text().trimmed().isEmpty())
        return;
    // The contract has to pass the supplier condition of the search. With supplier 12 on the
    // payable, a contract of supplier 15 gives 15 = 12 and is refused, while a contract without a
    // supplier gives 12 = 12 through the COALESCE and is accepted.
    auto c =
        xelpa::AbreConsulta(kContratos.arg(QStringLiteral(" AND C.ID_CONTRATO = CAST(:CONTRATO AS numeric)")),
                            {{QStringLiteral("FORNECEDOR"), campo("CODIGO_FORNECEDOR").Value()},
                             {QStringLiteral("CONTRATO"), campo("ID_CONTRATO").Value()}});
    if (c->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning,
                       ui::mbOK);
        FocaControle(DBEdit18);
        ui::Abort();
    }
}

// Proposes the original due date as the due date. It fills an empty due date and does not replace
// one already entered, and it does nothing when the due date control cannot take the focus.
void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit() {
    if (!editando() || !xelpa::PodeReceberFoco(DBDateEdit3) || !campo("DATA_VENCIMENTO").IsNull())
        return;
    const db::Field& original = campo("DATA_VENCIMENTO_ORIGINAL");
    if (!original.IsNull())
        campo("DATA_VENCIMENTO").SetValue(original.Value());
}

// The due date is mandatory while editing. VerificaDataDesconto comes last, so it runs with a due
// date present.
void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit() {
    if (!editando())
        return;
    if (campo("DATA_VENCIMENTO").IsNull()) {
        ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation,
                       ui::mbOK);
        FocaControle(DBDateEdit3);
        ui::Abort();
    }
    VerificaDataDesconto();
}

// ------------------------------------------------------------------ origin

void TF_Titulo_Pagar_Detalhe::RegraV(const QString& origem) {
    // This works from the stored letter, whereas aplicaOrigem decides the same tab from the
    // position in the radio group (0 to 2). The two must agree, so a new or reordered origin has
    // to be considered in both.
    const bool comNotas =
        origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
    PageControl1->SetTabVisible(TabSheet6, comNotas);
}

void TF_Titulo_Pagar_Detalhe::RegraR() {
    const bool replicacao = BuscaConfig(QStringLiteral("UTILIZA_REPLICACAO_DADOS")).toInt() == 1;
    // Without replication the company is free. With it, the company can be chosen for a new
    // payable and is locked once the payable is in another state, such as Edit.
    const bool livre = !replicacao || titulo().State() == db::DataSetState::Insert;
    DBEdit20->setEnabled(livre);
    DBEdit20->setReadOnly(!livre);
    b_Empresa->setEnabled(livre);
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter() {
    // Remembered so that RG_OrigemClick can go back to this option if the user does not confirm
    // the removal of the invoices.
    oldOrigem = RG_Origem->ItemIndex();
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemChange() {
    // Data changes can arrive while the table is not set or not open, when ORIGEM cannot be read.
    if (!MainTable || !MainTable->Active())
        return;
    const QString origem = campo("ORIGEM").AsString();
    RegraV(origem);
    // The contract controls appear for origin "T" without CONTRATO_CAMBIO, and the document
    // controls below for origin "C". RG_OrigemExit repeats the first condition.
    const bool contrato = origem == QLatin1String("T") && campo("CONTRATO_CAMBIO").AsInteger() == 0;
    for (QWidget* w :
         {static_cast<QWidget*>(Label18), static_cast<QWidget*>(DBEdit18), static_cast<QWidget*>(B_Contrato)})
        w->setVisible(contrato);
    const bool academico = origem == QLatin1String("C");
    for (QWidget* w : {static_cast<QWidget*>(LabelDocumento), static_cast<QWidget*>(dbdtDocumento),
                       static_cast<QWidget*>(b_Matricula)})
        w->setVisible(academico);
}

// Sets up the editor for a position in the radio group. The order matters: the company field is
// first locked for positions 0 to 2, RegraR may then change that, and the colours are taken from
// the final state.
void TF_Titulo_Pagar_Detalhe::aplicaOrigem(int indice) {
    const bool mostraNotas = indice >= 0 && indice <= 2;
    PageControl1->SetTabVisible(TabSheet6, mostraNotas);
    DBEdit20->setEnabled(!mostraNotas);
    // DefineLocalCobranca at the end reads ORIGEM from the row and acts on "M" alone, so the
    // letter has to be written before that call.
    if (indice == 0 && editando())
        campo("ORIGEM").SetAsString(QStringLiteral("M"));
    // For a stored payable RegraR overrides the line that locked the company field. At position 1
    // without replication, for instance, the field is disabled above and enabled again here; in
    // Insert it stays disabled.
    if (titulo().State() == db::DataSetState::Edit)
        RegraR();
    xelpa::CorCampo(DBEdit2, DBEdit2->isEnabled());
    xelpa::CorCampo(DBEdit20, DBEdit20->isEnabled());
    DefineLocalCobranca();
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick() {
    const int indice = RG_Origem->ItemIndex();
    aplicaOrigem(indice);
    // temNotas comes last because it queries the database: it is asked neither for positions 0 to
    // 2 nor after the removal has already been confirmed.
    if (indice > 2 && !m_desvinculaNotas && temNotas()) {
        // An origin without invoices drops the payable's invoices: asked now, done by the save.
        if (ui::MessageDlg(
                QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?"),
                ui::mtWarning, ui::mbYesNo) == ui::mrYes) {
            m_desvinculaNotas = true;
        } else if (oldOrigem >= 0 && oldOrigem < RG_Origem->Values().size()) {
            // Going back from position 4 to 0, for example, restores the letter at index 0 and
            // repeats the set-up for it. The bounds test is needed because the remembered position
            // is used as an index into Values(). The return leaves oldOrigem as it was.
            campo("ORIGEM").SetAsString(RG_Origem->Values().at(oldOrigem));
            aplicaOrigem(oldOrigem);
            RG_Origem->update();
            FocaControle(RG_Origem);
            return;
        }
    }
    // The focus may stay in the radio group for several clicks, with no new enter event between
    // them. Updating the position here makes the next refusal return to the latest accepted
    // option.
    oldOrigem = RG_Origem->ItemIndex();
}

bool TF_Titulo_Pagar_Detalhe::temNotas() {
    // An invoice can be tied to the payable directly, through SEQUENCIAL_NOTA_ENTRADA, or through
    // VENCIMENTOS_NOTA rows. The two counts are added, so 0 + 2 means yes as well as 1 + 0. A null
    // key matches no row and gives 0.
    auto notas = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM XELPA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = "
            "CAST(:CHAVE AS numeric) AND T.SEQUENCIAL_NOTA_ENTRADA IS NOT NULL) + (SELECT COUNT(*) "
            "FROM XELPA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = "
            "CAST(:CHAVE AS numeric)) AS NOTAS"),
        {{QStringLiteral("CHAVE"), campo("SEQUENCIAL_TITULO_PAGAR").Value()}});
    return notas->FieldByName(QStringLiteral("NOTAS")).AsInteger() > 0;
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemExit() {
    // Leads the user straight to the contract under the condition that makes it visible.
    // PodeReceberFoco prevents a jump to a control that cannot take the focus.
    if (campo("ORIGEM").AsString() == QLatin1String("T") && campo("CONTRATO_CAMBIO").AsInteger() == 0 &&
        xelpa::PodeReceberFoco(DBEdit18))
        FocaControle(DBEdit18);
}

void TF_Titulo_Pagar_Detalhe::DefineLocalCobranca() {
    // The collection place preset for user and company applies to origin "M"; for other origins
    // the place and its controls are left as they are.
    if (campo("ORIGEM").AsString() != QLatin1String("M"))
        return;
    auto local = xelpa::AbreConsulta(
        QStringLiteral(
            "SELECT P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL FROM XELPA_FIN.PARAMETRO_LOCAL_COBRANCA P "
            "JOIN XELPA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL "
            "WHERE P.CODIGO_EMPRESA = CAST(:EMPRESA AS numeric) AND UPPER(P.USUARIO) = UPPER(CAST(:USUARIO "
            "AS varchar))"),
        {{QStringLiteral("EMPRESA"), campo("CODIGO_EMPRESA").Value()},
         {QStringLiteral("USUARIO"), xelpa::UsuarioAtual().trimmed()}});
    const bool definido = !local->IsEmpty();
    // The preset goes into a new payable or into one without a valid place. A stored payable with
    // place 3 keeps it even if the preset is 5.
    if (definido && editando() &&
        (titulo().State() == db::DataSetState::Insert || !campo("CODIGO_EMPRESA_LOCAL").AsChave().valida())) {
        campo("CODIGO_EMPRESA_LOCAL")
            .SetValue(local->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).Value());
        campo("RAZAO_SOCIAL_LOCAL").SetValue(local->FieldByName(QStringLiteral("RAZAO_SOCIAL")).Value());
    }
    // A preset locks the field and its search, also when the row kept a different place. Without a
    // preset the user chooses the place.
    DBEdit13->setEnabled(!definido);
    xelpa::CorCampo(DBEdit13, !definido);
    B_Local->setEnabled(!definido);
}

} // namespace payables

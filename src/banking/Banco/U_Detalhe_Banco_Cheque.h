#pragma once
// The position dialogs of the cheque page: where one element of a cheque of the bank is printed
// (line and column, and for the year its digits, for the due date the text before it). The boxes
// write into the bank being edited (the list's Q_Banco); the leave button first leaves the focused
// box, so that a value still being typed lands in the record.

#include "framework/C_Global_Form.h"

#include "ui_U_Detalhe_Banco_Cheque.h"

#include <memory>

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace banking {

class PosicaoCheque : public xelpa::TF_Single_Form, public Ui::PosicaoCheque {
    Q_OBJECT
public:
    // The columns of the element; `extra` names the third column (year digits or due-date text).
    struct Colunas {
        const char* linha;
        const char* coluna;
        const char* extra;
    };
    PosicaoCheque(db::DataSet& banco, const QString& nome, const QString& titulo, const Colunas& colunas,
                  bool focaLinha, QWidget* parent);

    db::DataSource* DS_Banco = nullptr;

    void B_SairClick() override;

protected:
    void FormShow() override;

private:
    bool m_focaLinha;
};

class TF_Detalhe_Banco_Cheque_Valores : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Valores(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Extenso : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Extenso(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Extenso2 : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Extenso2(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Nominal : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Nominal(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Data : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Data(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Ano : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Ano(db::DataSet& banco, QWidget* parent);
};
class TF_Detalhe_Banco_Cheque_Vencimento : public PosicaoCheque {
public:
    TF_Detalhe_Banco_Cheque_Vencimento(db::DataSet& banco, QWidget* parent);
};

// The dialog of the cheque page's button named `botao` (b_valor, b_extenso1, b_extenso2, b_nominal,
// b_cidade, b_ano, btVencimento); null for another name.
std::unique_ptr<PosicaoCheque> CriaPosicaoCheque(const QString& botao, db::DataSet& banco, QWidget* parent);

} // namespace banking

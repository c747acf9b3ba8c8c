{{conta_contabil}}

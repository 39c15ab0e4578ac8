4
4000
400
3
header 5
header 6
1
2
3
4
